// The global atom table: names kept with a use count under small numbers (hot-key ids).
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/Window.h"

namespace plat::window {

namespace {

// String atoms are numbered from here up. Numbers 1..0xBFFF are integer atoms, which take no slot.
constexpr uint16_t kFirstStringAtom = 0xC000;
// globalAddAtom refuses longer names.
constexpr size_t kMaxName = 255;

struct Entry {
    std::u16string name;
    uint32_t uses = 0; // 0: a free slot
};

// Freed slots are reused, but the vector never shrinks, so an atom's number stays tied to its
// slot.
struct Table {
    std::mutex mutex;
    std::vector<Entry> entries; // slot i is atom kFirstStringAtom + i
};

Table& table() {
    // Allocated once and never deleted, so the table stays usable while other static objects are
    // destroyed.
    static Table* t = new Table;
    return *t;
}

// Only ASCII letters fold, so "É" and "é" name different atoms.
char16_t folded(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool sameName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (folded(a[i]) != folded(b[i])) return false;
    return true;
}

// "#123" names the integer atom 123 (1..0xBFFF); 0 when the name is no such number.
uint16_t integerAtom(const std::u16string& name) {
    // A '#' followed by one to five digits. Example: "#49151" gives 0xBFFF; "#49152" reaches
    // 0xC000 and gives 0, as do "#0" and "#12a", so those are stored as string atoms. "#007" gives
    // 7.
    if (name.size() < 2 || name.size() > 6 || name[0] != u'#') return 0;
    uint32_t v = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < u'0' || name[i] > u'9') return 0;
        v = v * 10 + uint32_t(name[i] - u'0');
    }
    return v > 0 && v < kFirstStringAtom ? uint16_t(v) : 0;
}

} // namespace

uint16_t globalAddAtom(const char16_t* name) {
    if (!name || !name[0]) return 0;
    std::u16string n(name);
    if (n.size() > kMaxName) return 0;
    if (uint16_t i = integerAtom(n)) return i;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // size() means that no free slot was found. The scan still runs to the end, because an
    // existing entry with the name wins over the first free slot.
    size_t freeSlot = t.entries.size();
    for (size_t i = 0; i < t.entries.size(); ++i) {
        Entry& e = t.entries[i];
        if (e.uses && sameName(e.name, n)) {
            ++e.uses;
            return uint16_t(kFirstStringAtom + i);
        }
        if (!e.uses && freeSlot == t.entries.size()) freeSlot = i;
    }
    // 0x4000 slots fill the numbers 0xC000..0xFFFF.
    if (freeSlot >= size_t(0x10000 - kFirstStringAtom)) return 0; // the table is full
    if (freeSlot == t.entries.size()) t.entries.emplace_back();
    t.entries[freeSlot] = Entry{n, 1};
    return uint16_t(kFirstStringAtom + freeSlot);
}

uint16_t globalFindAtom(const char16_t* name) {
    if (!name || !name[0]) return 0;
    std::u16string n(name);
    if (uint16_t i = integerAtom(n)) return i;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (size_t i = 0; i < t.entries.size(); ++i)
        if (t.entries[i].uses && sameName(t.entries[i].name, n)) return uint16_t(kFirstStringAtom + i);
    return 0;
}

uint16_t globalDeleteAtom(uint16_t atom) {
    if (atom > 0 && atom < kFirstStringAtom) return 0; // integer atoms are never stored
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    size_t i = size_t(atom - kFirstStringAtom);
    // Returns the atom itself when it names nothing and 0 on success. The name is kept until its
    // last use is gone.
    if (atom < kFirstStringAtom || i >= t.entries.size() || !t.entries[i].uses) return atom;
    if (--t.entries[i].uses == 0) t.entries[i].name.clear();
    return 0;
}

// Returns the number of units copied, without the terminator. Integer atoms come back as "#" and
// their decimal number.
uint32_t globalGetAtomName(uint16_t atom, char16_t* buffer, int32_t size) {
    if (!buffer || size <= 0) return 0;
    std::u16string name;
    if (atom > 0 && atom < kFirstStringAtom) {
        std::string digits = std::to_string(atom);
        name = u"#";
        name.append(digits.begin(), digits.end());
    } else {
        Table& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        size_t i = size_t(atom - kFirstStringAtom);
        if (atom < kFirstStringAtom || i >= t.entries.size() || !t.entries[i].uses) return 0;
        name = t.entries[i].name;
    }
    // Cut to the buffer, which always ends with a terminator.
    size_t n = std::min(name.size(), size_t(size - 1));
    name.copy(buffer, n);
    buffer[n] = 0;
    return uint32_t(n);
}

} // namespace plat::window
