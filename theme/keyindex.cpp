/*
 * Doubles the power-of-two slot table, 16 slots at first, and probes every item to its new place
 * from the stored hash.
 */
#include "keyindex.h"

void KeyIndex::grow()
{
    std::vector<quint64> old;
    old.swap(table);
    table.assign(old.empty() ? 16 : old.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (const quint64 slot : old) {
        if (slot == 0)
            continue;
        size_t i = slotOf(uint(slot >> 32)) & mask;
        while (table[i] != 0)
            i = (i + 1) & mask;
        table[i] = slot;
    }
}
