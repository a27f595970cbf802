#ifndef KEYINDEX_H
#define KEYINDEX_H

#include <QtGlobal>

#include <vector>

// A hash index from names to item numbers that costs 8 bytes a slot, at
// most three slots an item: a settings file of a few bytes a key must not cost
// many times its size. It keeps only each name's hash; the caller tells
// whether an item's name is the one sought. Names of a file often differ in
// their last characters alone, so a hash's bits are mixed before they choose
// a slot: the runs that open addressing probes stay short.
class KeyIndex
{
public:
    // The item under this hash whose name matches, or -1.
    template<typename Matches>
    int find(uint hash, Matches matches) const
    {
        if (table.empty())
            return -1;
        const size_t mask = table.size() - 1;
        for (size_t i = slotOf(hash) & mask;; i = (i + 1) & mask) {
            const quint64 slot = table[i];
            if (slot == 0)
                return -1;
            if (quint32(slot >> 32) == hash && matches(int(quint32(slot) - 1)))
                return int(quint32(slot) - 1);
        }
    }

    // Adds an item; one whose name matches takes the earlier one's place.
    template<typename Matches>
    void insert(uint hash, int item, Matches matches)
    {
        if ((count + 1) * 4 > table.size() * 3)
            grow();
        const size_t mask = table.size() - 1;
        size_t i = slotOf(hash) & mask;
        for (;; i = (i + 1) & mask) {
            const quint64 slot = table[i];
            if (slot == 0) {
                ++count;
                break;
            }
            if (quint32(slot >> 32) == hash && matches(int(quint32(slot) - 1)))
                break;
        }
        table[i] = (quint64(hash) << 32) | quint32(item + 1);
    }

private:
    static size_t slotOf(uint hash)
    {
        quint32 h = hash;
        h ^= h >> 16;
        h *= 0x85ebca6bU;
        h ^= h >> 13;
        h *= 0xc2b2ae35U;
        h ^= h >> 16;
        return h;
    }
    void grow();

    std::vector<quint64> table;
    size_t count = 0;
};

#endif
