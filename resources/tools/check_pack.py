#!/usr/bin/env python3
# -*- coding: utf-8 -*-
"""Checks the language pack resources/lang/langpack.xml.

Usage: check_pack.py [path/to/langpack.xml]

It checks that the pack
  - is UTF-8 without a byte-order mark, well-formed, and inside the syntax the program's own
    XML reader accepts (no declaration, no comment before the root element, no blank before
    the end of a tag, no literal no-break space that would be confused with &#160;);
  - declares the 34 languages below with exactly these names and in this order;
  - has one entry per text id below, each with its English text first and exactly as listed;
  - gives every text of the complete languages, and every text but the ones that are the same
    in every language (REQUIRED_PARTIAL) of the partial ones;
  - keeps each text's conventions: the blank after a label, a leading line break, the ">>" and
    "<<" of buttons, the numbers, the names inside a text (KEEP), and unchanged names and
    addresses (SAME).
It prints the coverage of every language and exits with status 1 on any error.

Texts are read the way the program reads them: blanks at either end are dropped, &#160;
gives a plain blank and &#10; a line feed.
"""
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

LANGS = [
 ("eng","English","English"),
 ("zhs","Chinese_Simplified","简体中文"),
 ("ell","Greek","Ελληνικά"),
 ("fra","French","Français"),
 ("ita","Italian","Italiano"),
 ("jpn","Japanese","日本語"),
 ("kor","Korean","한국어"),
 ("hun","Hungarian","Magyar"),
 ("pol","Polish","Polski"),
 ("ara","Arabic","عربي (Partial)"),
 ("ind","Indonesian","Bahasa Indonesia (Partial)"),
 ("bel","Belarusian","Беларускі (Partial)"),
 ("bul","Bulgarian","Български (Partial)"),
 ("zht","Chinese_Traditional","繁體中文 (Partial)"),
 ("cze","Czech","Cestina (Partial)"),
 ("cpn","Serbian_Cyrillic","Српски (Partial)"),
 ("dan","Danish","Dansk (Partial)"),
 ("deu","German","Deutsch (Partial)"),
 ("est","Estonian","Eesti (Partial)"),
 ("hrv","Croatian","Hrvatski (Partial)"),
 ("nld","Dutch","Nederlands (Partial)"),
 ("per","Persian"," (Partial)فارسی"),
 ("bra","Portuguese_Brazilian","Portugus Brasileiro (Partial)"),
 ("rom","Romanian","Română (Partial)"),
 ("rus","Russian","Русский (Partial)"),
 ("slk","Slovak","Slovensky (Partial)"),
 ("srp","Serbian_Latin","Srpski (Partial)"),
 ("fin","Finnish","Suomeksi (Partial)"),
 ("spa","Spanish","Español (Partial)"),
 ("swe","Swedish","Svenska (Partial)"),
 ("tur","Turkish","Türkçe (Partial)"),
 ("ukr","Ukrainian","Українська (Partial)"),
 ("vie","Vietnamese","Việt Nam (Partial)"),
 ("vec","Venetian","Vèneto (vec-to) (Partial)"),
]
# Languages whose translation is complete.
COMPLETE = ["zhs","ell","fra","ita","jpn","kor","hun","pol"]

SITE = "https://www.quilvane.example/"
# Every text id with its English text (and the note for translators the pack carries).
ENTRIES = [
 (100000, "Quilvane", "The maker's name. Not translated."),
 (101000, SITE, "The maker's web address. Not translated."),
 (107000, "More Software from Quilvane (online)", None),
 (108000, SITE + "software/", "Address of the maker's list of programs. Not translated."),
 (108100, "Using at Workplace? (online)", None),
 (108200, SITE + "workplace/", "Address of the page for use at a workplace. Not translated."),
 (108500, SITE + "translate/", "Address of the translation page. Not translated."),
 (300000, "Quilvane Kinoptic", "Name under which the settings are stored. Never translated: every language must give the same text."),
 (400000, "About", None),
 (400010, "Version:", None),
 (400020, "Last Updated:", None),
 (400030, "License:", None),
 (400080, "URL:", None),
 (400100, "Version Information", None),
 (400120, "Close", None),
 (500000, "Quilvane Kinoptic", "The product title. Not translated."),
 (500003, SITE + "kinoptic/", "The product's web page. Not translated."),
 (500004, SITE + "kinoptic/feedback/", "The product's feedback page. Not translated."),
 (500010, "1.10", "The version. Not translated."),
 (500020, "2013/08/09", "The release date. Not translated."),
 (500030, "GNU GPL version 2 or later", "The licence line of the version window. Keep \"GNU GPL\" and the number."),
 (500089, "Is this freeware useful?", None),
 (500090, "Please support us via donation.", None),
 (500100, SITE + "donate/", "The donation page. Not translated."),
 (500102, "Thank you for your support!", None),
 (603000, "Files", "Tab title of the page that lists several files, one row each."),
 (603001, "%1 of %2", "Status bar: which file of the list is shown. %1 is its place, %2 the number of files; keep both."),
 (603002, "File not found", "Files page: a file of the list that is no longer there."),
 (603003, "Not a regular file", "Files page: a path that is a pipe, a device or a socket, which is not read."),
 (603004, "Not a media file", "Files page: a file FFmpeg cannot open; FFmpeg's own reason may follow in parentheses."),
 (605000, "File", "The File menu."),
 (605100, "Open Files…", "File menu: choose files to show. Keep the ellipsis: a dialog follows."),
 (605200, "Open Folder…", "File menu: choose a folder whose media files are shown."),
 (605300, "Save Report…", "File menu: save the report of the files shown."),
 (605900, "Quit", "File menu: end the program."),
 (605950, "No file chooser can be shown. Install the desktop portal (xdg-desktop-portal with a back end such as xdg-desktop-portal-gtk), zenity or kdialog.", "Message box when neither the desktop portal nor a helper program can show a file chooser. Keep the program names."),
 (606000, "Report saved:", "Status bar after Save Report; the saved file's path follows after a blank."),
 (606010, "The report could not be saved:", "Status bar when Save Report failed; the file's path and the system's reason (in English) follow after a blank."),
 (606020, "Choose a name ending in .html, .txt, .json, .csv or .xml.", "Status bar when the name chosen in Save Report has an ending of no report type. Keep the endings."),
 (606030, "No file has been read yet: there is no report to save.", "Status bar when Save Report is chosen before any file has been read."),
 (608299, "The output folder cannot be read.", None),
 (609000, "View", None),
 (609100, "Keep on Top", None),
 (609300, "Easy Drag", None),
 (609350, "Close By Mouse-Wheel Click", None),
 (609450, "Ready", None),
 (609460, "Done!", None),
 (609470, "Too many files dropped: only the first 100,000 were taken.", "Status bar text after a drop of more files than are taken. Keep the number."),
 (700000, "Language", None),
 (700001, "Translate? (online)", None),
 (701000, "About", None),
 (701100, "Version Information", None),
 (701200, "Software Page (online)", None),
 (701300, "Tell Developers (online)", None),
 (1000000, "Keep on Top", None),
 (1001000, "Drop Box", None),
 (1002000, "Please drop a video / audio file here!", None),
 (1003000, "\n(.avi, .flv, .mkv, mov, .mp4, .mpg, .rmvb, .tp, .ts, .vob, .wmv and more!)", "Begins with a line feed."),
 (1004000, "Action: ", None),
 (1005000, "Advanced Options >>", None),
 (1006000, "<< Minimize", None),
 (1006050, "Cancel", None),
 (1007009, "Minimize to Tray", None),
 (1009000, "Copy", None),
 (1100000, "Check Video Information", None),
 (1100001, "Summary", None),
 (1100002, "Detailed", None),
 (1200000, "File Name: ", None),
 (1201000, "File Size: ", None),
 (1201001, "File Size (Bytes): ", None),
 (1201050, "Auto", None),
 (1201100, "Comma", "Check box: write thousands separators in the numbers."),
 (1201900, "Format", None),
 (1201901, "Format (Short Name): ", None),
 (1201902, "Format (Long Name): ", None),
 (1202001, "Format: ", None),
 (1202002, "Codec: ", None),
 (1202004, "Pixel Format: ", None),
 (1202010, "Short", "Name style: the short name only."),
 (1202020, "Long", "Name style: the long name only."),
 (1202030, "All", "Name style: both names."),
 (1202100, "Duration: ", None),
 (1202101, "Duration (Microseconds): ", None),
 (1203000, "Bit Rate: ", None),
 (1203001, "Bit Rate (bits/sec): ", None),
 (1203010, "bps", None),
 (1203020, "kbps", None),
 (1203100, "Number of Streams: ", None),
 (1203200, "Metadata: ", None),
 (1203500, "Frame Rate: ", None),
 (1203510, "fps", None),
 (1204000, "Picture Size: ", None),
 (1204010, "PAR", "Abbreviation of Pixel Aspect Ratio."),
 (1204011, "Pixel Aspect Ratio: ", None),
 (1204020, "DAR", "Abbreviation of Display Aspect Ratio."),
 (1204021, "Display Aspect Ratio: ", None),
 (1205000, "Channels: ", None),
 (1205001, "Monaural", None),
 (1205002, "Stereo", None),
 (1205006, "5.1 ch", None),
 (1205100, "Sample Rate: ", None),
 (1205101, "Sample Rate (Hz): ", None),
 (1205110, "Hz", None),
 (1205200, "Sample Data Format: ", None),
 (1205201, "8 bits (Integer)", None),
 (1205202, "16 bits (Integer)", None),
 (1205203, "32 bits (Integer)", None),
 (1205204, "32 bits (Float)", None),
 (1205205, "64 bits (Float)", None),
 (2000000, "File Name and Size", None),
 (2001000, "Container", None),
 (2001100, "Metadata", None),
 (2002000, "Video", None),
 (2002500, "Audio", None),
 (2002510, "Data", None),
 (2002520, "Sub Title", None),
 (2002530, "Attachment", None),
 (2002540, "Unkown", None),
 (2002550, "N/A", None),
 (2003000, "Summary", None),
 (2005000, "Stream", None),
 (2005100, "Type: ", None),
 (2005210, "Codec (Short Name): ", None),
 (2005220, "Codec (Long Name): ", None),
 (2005230, "Codec Tag: ", None),
 (2005240, "Codec Tag (String): ", None),
 (2005250, "Codec Time Base: ", None),
 (2005260, "Time Base: ", None),
 (2005270, "Real Base Frame Rate: ", None),
 (2005280, "Average Frame Rate: ", None),
 (2005290, "Number of Frames: ", None),
 (2005300, "Width: ", None),
 (2005310, "Height: ", None),
 (2005320, "Has B Frames: ", None),
 (2005330, "Yes", None),
 (2005340, "No", None),
 (2100000, "Profile: ", None),
 (2100010, "Level: ", None),
 (2100020, "Bit Depth: ", None),
 (2100030, "Chroma Subsampling: ", None),
 (2100040, "Colour Range: ", None),
 (2100050, "Colour Space: ", None),
 (2100060, "Colour Primaries: ", None),
 (2100070, "Transfer Characteristics: ", None),
 (2100080, "Chroma Location: ", None),
 (2100090, "Field Order: ", None),
 (2100100, "Reference Frames: ", None),
 (2100110, "Closed Captions: ", None),
 (2100120, "Disposition: ", None),
 (2100130, "Language: ", None),
 (2100140, "Title: ", None),
 (2100150, "Handler: ", None),
 (2100160, "Rotation: ", None),
 (2100170, "Stereo 3D: ", None),
 (2100175, "inverted", None),
 (2100180, "Spherical Projection: ", None),
 (2100190, "Mastering Display Primaries: ", None),
 (2100200, "Mastering Display Luminance: ", None),
 (2100210, "Content Light Level: ", None),
 (2100220, "Dolby Vision: ", None),
 (2100230, "Channel Layout: ", None),
 (2100240, "Bits per Sample: ", None),
 (2100250, "HDR Format: ", None),
 (2100300, "Start Time: ", None),
 (2100310, "Probe Score: ", None),
 (2100320, "Chapters", None),
 (2100330, "Programs", None),
 (2100340, "Program", None),
 (2100350, "Streams: ", None),
 (2100360, "Attachments", None),
 (2100370, "bytes", None),
]
# Names inside a text that every language keeps as they are.
KEEP = {500030: ("GNU GPL",), 603001: ("%1", "%2"),
        605950: ("xdg-desktop-portal", "xdg-desktop-portal-gtk", "zenity", "kdialog"),
        606020: (".html", ".txt", ".json", ".csv", ".xml")}
# Texts that are the same in every language (names, addresses, numbers).
SAME = {100000, 101000, 108000, 108200, 108500, 300000, 500000, 500003, 500004, 500010, 500020, 500100}
# What every partial language translates: every text but the names, addresses and numbers that
# are the same everywhere (a partial language may still write those, unchanged).
REQUIRED_PARTIAL = [i for i, _, _ in ENTRIES if i not in SAME]

# Markers for the two references that must survive the trimming of blanks at the ends.
LF_MARK, CR_MARK = '\ue00a', '\ue00d'


def element_text(elem):
    """The element's own text as the program reads it (blanks trimmed, references decoded)."""
    text = elem.text or ''
    text = text.strip(' \t\r\n')
    return text.replace('\u00a0', ' ').replace(LF_MARK, '\n').replace(CR_MARK, '\r')


def main():
    path = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / 'lang' / 'langpack.xml'
    errors = []

    def error(message):
        errors.append(message)

    raw = path.read_bytes()
    if raw.startswith(b'\xef\xbb\xbf'):
        error('the file starts with a byte-order mark')
    try:
        text = raw.decode('utf-8')
    except UnicodeDecodeError as e:
        print('%s: not UTF-8: %s' % (path, e))
        return 1
    if not text.startswith('<lang>'):
        error('the file must start with the root element <lang> (no declaration, comment or blank before it)')
    if '<?' in text or '<!DOCTYPE' in text or '<![CDATA[' in text:
        error('declarations, processing instructions and CDATA are not read by the program')
    if '\u00a0' in text:
        error('a literal no-break space: write a blank at the ends of a text as &#160;')
    if '\r' in text:
        error('carriage returns in the file: use line feeds only')
    # Comments are skipped by the reader; the rules below are about what it reads.
    content = re.sub(r'<!--.*?-->', '', text, flags=re.S)
    for m in re.finditer(r'"\s+/?>', content):
        error('blank before the end of a tag: the program reads it as an attribute: %r' % m.group(0))
    for m in re.finditer(r'&(?!amp;|lt;|gt;|quot;|#160;|#10;|#13;)', content):
        error('unknown reference: %r' % content[m.start():m.start() + 8])
    for m in re.finditer(r'>[^<]*&quot;[^<]*<', content):
        error('&quot; inside element text stays literal in the program: write a plain double quote')

    marked = text.replace('&#10;', LF_MARK).replace('&#13;', CR_MARK)
    try:
        root = ET.fromstring(marked)
    except ET.ParseError as e:
        print('%s: not well-formed: %s' % (path, e))
        return 1

    languages = root.find('languages')
    declared = [(e.get('tagName'), e.get('engName'), e.get('trueName')) for e in languages.findall('entry')] if languages is not None else []
    if declared != LANGS:
        for i in range(max(len(declared), len(LANGS))):
            want = LANGS[i] if i < len(LANGS) else None
            got = declared[i] if i < len(declared) else None
            if want != got:
                error('language %d: expected %r, found %r' % (i, want, got))
    tags = [t for t, _, _ in LANGS]

    english = {i: e for i, e, _ in ENTRIES}
    texts = {t: {} for t in tags}
    entries = root.find('entries')
    seen = set()
    for entry in (entries.findall('entry') if entries is not None else []):
        raw_id = entry.get('id', '')
        if not raw_id.isdigit():
            error('entry with a non-numeric id %r' % raw_id)
            continue
        i = int(raw_id)
        if i in seen:
            error('%d: duplicate entry (only the first one is used)' % i)
            continue
        seen.add(i)
        children = list(entry)
        if not children or children[0].tag != 'eng':
            error('%d: the English text must be the first element' % i)
        for child in children:
            if child.tag not in texts:
                error('%d: element <%s> names no declared language' % (i, child.tag))
            elif i in texts[child.tag]:
                error('%d: two <%s> elements' % (i, child.tag))
            else:
                texts[child.tag][i] = element_text(child)
        if i not in english:
            error('%d: not a known text id' % i)
        elif texts['eng'].get(i) != english[i]:
            error('%d: English text %r, expected %r' % (i, texts['eng'].get(i), english[i]))
    for i in english:
        if i not in seen:
            error('%d: missing entry (English %r)' % (i, english[i]))

    for tag in tags[1:]:
        required = set(english) if tag in COMPLETE else set(REQUIRED_PARTIAL)
        for i in sorted(required - set(texts[tag])):
            error('%s: no text for %d (%r)' % (tag, i, english[i]))
        for i, t in texts[tag].items():
            if i not in english:
                continue
            e = english[i]
            where = '%s %d %r' % (tag, i, t)
            if not t.strip():
                error(where + ': empty text')
            if e.endswith(' ') != t.endswith(' '):
                error(where + ': the English text %s with a blank' % ('ends' if e.endswith(' ') else 'does not end'))
            if e.startswith('\n') != t.startswith('\n'):
                error(where + ': the English text %s with a line feed' % ('begins' if e.startswith('\n') else 'does not begin'))
            if e.endswith(': ') and not re.search(r'[:：]\s$', t):
                error(where + ': a label keeps its colon before the blank')
            for mark in ('>>', '<<'):
                if mark in e and mark not in t:
                    error(where + ': keep %r' % mark)
            for number in re.findall(r'\d+(?:\.\d+)?', e):
                if number not in t:
                    error(where + ': keep the number %s' % number)
            for name in KEEP.get(i, ()):
                if name not in t:
                    error(where + ': keep %r' % name)
            if i in SAME and t != e:
                error(where + ': this text is the same in every language')

    print('%d entries, %d languages' % (len(seen), len(declared)))
    for tag in tags:
        kind = 'source' if tag == 'eng' else ('complete' if tag in COMPLETE else 'partial')
        print('  %s %-8s %3d / %d' % (tag, kind, len(texts[tag]), len(english)))
    for message in errors:
        print('error: ' + message)
    print('OK' if not errors else '%d error(s)' % len(errors))
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
