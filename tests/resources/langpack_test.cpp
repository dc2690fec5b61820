// The embedded language pack read by the program's own XML reader: its structure, the ids the
// code looks up, and the texts whose blanks and line feeds depend on the reading rules.
#include "core/str/strbuffer/StrBuffer.h"
#include "lang/TextIds.h"
#include "resources/Resources.h"
#include "xml/Node.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using s::str::strbuffer::StrBuffer;
using s::xml::Node;

namespace {

// For failure messages: ASCII as is, everything else as "?".
std::string ascii(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? char(c) : '?';
    return out;
}

// The pack parsed once into plain maps: tag -> (id -> text), in the reader's terms.
struct Pack {
    // The three vectors run in parallel in declaration order, so index i of each describes the
    // same language entry. The ids list keeps every entry's id, duplicates included, so the
    // uniqueness test can compare its length with a set of it.
    std::vector<std::u16string> tags, engNames, trueNames;
    std::map<std::u16string, std::map<int, std::u16string>> texts;
    std::vector<int> ids;
    // Problems are collected here rather than asserted, because the pack is built inside a
    // function-local static; the tests report them and stop on them.
    std::vector<std::string> faults;

    // If the resource is missing, the pack stays empty with a single fault, and every test that
    // asserts on faults stops there.
    Pack() {
        size_t size = 0;
        const unsigned char* bytes = s::res::Resources::find(u"IDR_XML", 130, &size);
        if (!bytes) {
            faults.push_back("no resource IDR_XML 130");
            return;
        }
        Node* doc = s::thread::take<Node>();
        StrBuffer* buf = s::thread::take<StrBuffer>();
        doc->parseUtf8(bytes, uint32_t(size));
        read(doc, buf);
        buf->release();
        doc->release();
    }

    // The same buffer serves every text, so each result is copied into its own string before the
    // next call reuses it.
    std::u16string textOf(const Node* node, StrBuffer* buf) {
        node->getText(buf, u"", u"", false);
        return std::u16string(buf->cStr(), buf->length());
    }

    // Languages are read before entries because the declared set must be complete before any
    // entry's text tags are checked against it.
    void read(const Node* doc, StrBuffer* buf) {
        const Node* languages = doc->getChild(u"languages");
        const Node* entries = doc->getChild(u"entries");
        if (!languages || !entries) {
            faults.push_back("no languages or entries");
            return;
        }
        for (int32_t i = 0; i < languages->childCount(); ++i) {
            const Node* lang = languages->childAt(i);
            if (!lang->nameEquals(u"entry")) continue;
            // A missing attribute gives an empty string, which still takes a slot and counts in
            // the uniqueness checks.
            tags.push_back(lang->getRaw(u"tagName", u""));
            engNames.push_back(lang->getRaw(u"engName", u""));
            trueNames.push_back(lang->getRaw(u"trueName", u""));
        }
        std::set<std::u16string> declared(tags.begin(), tags.end());
        for (int32_t i = 0; i < entries->childCount(); ++i) {
            const Node* entry = entries->childAt(i);
            if (!entry->nameEquals(u"entry")) continue;
            // A missing id reads as -1 and is still recorded, so two entries without ids show up
            // as a duplicate.
            int id = entry->getInt32(u"id", -1);
            ids.push_back(id);
            // An entry with no children is reported by this check too.
            if (entry->childCount() == 0 || !entry->childAt(0)->nameEquals(u"eng"))
                faults.push_back("entry " + std::to_string(id) + ": English is not the first text");
            for (int32_t k = 0; k < entry->childCount(); ++k) {
                const Node* text = entry->childAt(k);
                std::u16string tag = text->getName();
                // An undeclared tag is reported and its text dropped. When emplace finds the id
                // already present under that tag, the first text stays and the second is reported.
                if (!declared.count(tag))
                    faults.push_back("entry " + std::to_string(id) + ": undeclared <" + ascii(tag) + ">");
                else if (!texts[tag].emplace(id, textOf(text, buf)).second)
                    faults.push_back("entry " + std::to_string(id) + ": two <" + ascii(tag) + ">");
            }
        }
    }

    // What a language shows for an id: its own text, else the English one.
    std::u16string shown(const std::u16string& tag, int id) const {
        // Takes the language's own text first, then the English one, and gives an empty string
        // when neither exists. texts.at throws std::out_of_range if no English text was read at
        // all.
        auto own = texts.find(tag);
        if (own != texts.end()) {
            auto it = own->second.find(id);
            if (it != own->second.end()) return it->second;
        }
        auto eng = texts.at(u"eng").find(id);
        return eng == texts.at(u"eng").end() ? u"" : eng->second;
    }
};

const Pack& pack() {
    // A function-local static is built on the first call and shared by every later test in the
    // process, so the resource is parsed only once.
    static const Pack p;
    return p;
}

} // namespace

TEST(LangPack, ReadsWithoutFaults) {
    // Each fault gets its own failure line, which shows all of them rather than just a count.
    for (const std::string& fault : pack().faults) ADD_FAILURE() << fault;
    EXPECT_TRUE(pack().faults.empty());
}

TEST(LangPack, DeclaresThirtyFourLanguagesEnglishFirst) {
    const Pack& p = pack();
    // ASSERT rather than EXPECT, because the lines below index element 0 and compare against 34.
    ASSERT_EQ(p.tags.size(), 34u);
    EXPECT_EQ(p.tags[0], u"eng");
    EXPECT_EQ(p.engNames[0], u"English");
    EXPECT_EQ(p.trueNames[0], u"English");
    EXPECT_EQ(std::set<std::u16string>(p.tags.begin(), p.tags.end()).size(), 34u) << "tags are unique";
    EXPECT_EQ(std::set<std::u16string>(p.engNames.begin(), p.engNames.end()).size(), 34u);
    // The samples are looked up by tag, so their order here does not matter. Only tags present in
    // both the pack and this map are compared.
    const std::map<std::u16string, std::pair<std::u16string, std::u16string>> samples = {
        {u"zhs", {u"Chinese_Simplified", u"\u7B80\u4F53\u4E2D\u6587"}},
        {u"bra", {u"Portuguese_Brazilian", u"Portugus Brasileiro (Partial)"}},
        {u"per", {u"Persian", u" (Partial)\u0641\u0627\u0631\u0633\u06CC"}},
        {u"vec", {u"Venetian", u"V\u00E8neto (vec-to) (Partial)"}},
        // "e" with circumflex, then the combining dot below, as two units: not the
        // precomposed letter.
        {u"vie", {u"Vietnamese", u"Vi\u00EA\u0323t Nam (Partial)"}},
    };
    for (size_t i = 0; i < p.tags.size(); ++i) {
        auto it = samples.find(p.tags[i]);
        if (it == samples.end()) continue;
        EXPECT_EQ(p.engNames[i], it->second.first);
        EXPECT_EQ(p.trueNames[i], it->second.second) << "attribute values keep their blanks";
    }
}

TEST(LangPack, EveryIdTheProgramUsesHasANonEmptyTextInEveryLanguage) {
    const Pack& p = pack();
    // shown() calls texts.at(u"eng"), so a faulty pack must stop the test before that point.
    ASSERT_EQ(p.faults.size(), 0u);
    std::vector<int> used(std::begin(s::lang::ids::kUsedTextIds), std::end(s::lang::ids::kUsedTextIds));
    used.push_back(1000000); // the "Keep on Top" check box above the drop box
    // shown() falls back to English, so a partial language passes as long as English has the text.
    // An empty result means neither text exists.
    for (int id : used)
        for (const std::u16string& tag : p.tags)
            EXPECT_FALSE(p.shown(tag, id).empty()) << id << " in " << ascii(tag);
    EXPECT_EQ(std::set<int>(p.ids.begin(), p.ids.end()).size(), p.ids.size()) << "ids are unique";
}

TEST(LangPack, CompleteLanguagesHaveEveryText) {
    const Pack& p = pack();
    ASSERT_EQ(p.faults.size(), 0u);
    for (const char16_t* tag : {u"zhs", u"ell", u"fra", u"ita", u"jpn", u"kor", u"hun", u"pol"}) {
        ASSERT_TRUE(p.texts.count(tag)) << ascii(tag);
        // Own texts are keyed by id, and the ids are unique, so equal sizes mean one own text for
        // each entry.
        EXPECT_EQ(p.texts.at(tag).size(), p.ids.size()) << ascii(tag);
    }
}

TEST(LangPack, TextsKeepTheBlanksAndLineFeedsWrittenAsReferences) {
    const Pack& p = pack();
    ASSERT_EQ(p.faults.size(), 0u);
    const struct {
        const char16_t* tag;
        int id;
        const char16_t* text;
    } cases[] = {
        {u"eng", 1002000, u"Please drop a video / audio file here!"},
        {u"eng", 1200000, u"File Name: "},
        {u"eng", 1004000, u"Action: "},
        {u"eng", 1005000, u"Advanced Options >>"},
        {u"eng", 1006000, u"<< Minimize"},
        {u"eng", 1003000, u"\n(.avi, .flv, .mkv, mov, .mp4, .mpg, .rmvb, .tp, .ts, .vob, .wmv and more!)"},
        {u"eng", 2002540, u"Unkown"},
        {u"eng", 300000, u"Quilvane Kinoptic"},
        {u"fra", 1200000, u"Nom du fichier : "},
        {u"deu", 1200000, u"Dateiname: "},
        {u"deu", 1002000, u"Please drop a video / audio file here!"},
        {u"deu", 2005320, u"Hat B-Frames: "},
        {u"jpn", 1203510, u"fps"},
    };
    // Exact comparison: trailing blanks, the leading line feed and inner spacing must all come
    // through the reader unchanged.
    for (const auto& c : cases) EXPECT_EQ(p.shown(c.tag, c.id), c.text) << c.id << " in " << ascii(c.tag);
}

TEST(LangPack, NamesAndAddressesAreTheSameInEveryLanguage) {
    const Pack& p = pack();
    ASSERT_EQ(p.faults.size(), 0u);
    // Through the English fallback, a language without its own text passes. One that has its own
    // text must match the English exactly.
    for (int id : {300000, 500000, 500003, 500004, 500010, 500020, 500100, 101000, 108000, 108200, 108500}) {
        std::u16string english = p.shown(u"eng", id);
        // Without this check, an id missing in every language would pass as empty equals empty.
        EXPECT_FALSE(english.empty()) << id;
        for (const std::u16string& tag : p.tags) EXPECT_EQ(p.shown(tag, id), english) << id << " in " << ascii(tag);
    }
}
