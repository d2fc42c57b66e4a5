#pragma once

// Many contact records in one block of memory, in the compact encoding of
// RecordView: what the contacts database holds in memory. One allocation for
// all records instead of one per record, records side by side in the order
// they were added (the order lists are built in), and mostly Western texts at
// one byte per character.
//
// Views given by at() stay valid until the arena is next changed.

#include "data/RecordView.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

class RecordArena
{
public:
    RecordArena() = default;
    RecordArena(const RecordArena &) = delete;
    RecordArena &operator=(const RecordArena &) = delete;
    RecordArena(RecordArena &&other) noexcept;
    RecordArena &operator=(RecordArena &&other) noexcept;
    ~RecordArena();

    // Sets room aside for about `bytes` of stored records and `records`
    // records, so that loading them moves nothing. Untouched room costs
    // address space, not memory.
    void reserve(std::size_t bytes, std::size_t records);

    // Gives back the room set aside that the records do not fill.
    void shrinkToFit();

    std::size_t size() const { return m_spans.size(); }
    // Precondition: index < size().
    RecordView at(std::size_t index) const
    {
        const Span &span = m_spans[index];
        return RecordView(QByteArrayView(m_bytes + span.offset, span.length),
                          span.compact ? RecordView::Encoding::Compact : RecordView::Encoding::Stored);
    }

    // Asks the processor to start loading record `index` (no effect on the
    // values): for loops that visit records out of memory order.
    void prefetch(std::size_t index) const
    {
        if (index >= m_spans.size())
            return;
        const char *record = m_bytes + m_spans[index].offset;
        for (std::uint32_t line = 0; line < m_spans[index].length; line += 64)
            __builtin_prefetch(record + line);
    }
    // The step before prefetch(): starts loading where record `index` lies.
    void prefetchPlace(std::size_t index) const
    {
        if (index < m_spans.size())
            __builtin_prefetch(&m_spans[index]);
    }

    // From now on, records added or replaced are held without their
    // properties of `ident` (none: whole); isWhole() tells which lost any.
    void leaveOut(std::optional<std::uint16_t> ident) { m_leaveOut = ident; }

    // Adds the record whose stored encoding is `stored` at the end.
    void append(QByteArrayView stored);
    // Adds every record of `other` at the end, in its order, as `other`
    // holds it (nothing is encoded again): one copy of its bytes.
    void appendAll(const RecordArena &other);
    // Adds a part of a record (its list form, say) at the end; it is not
    // whole.
    void appendPart(QByteArrayView stored);
    // Adds record `index` of `from` at the end, as that arena holds it.
    void appendCopy(const RecordArena &from, std::size_t index);
    // Replaces record `index` with `stored`.
    void replace(std::size_t index, QByteArrayView stored);
    // False for a record held in part: added as a part, or with properties
    // left out. Precondition: index < size().
    bool isWhole(std::size_t index) const { return m_spans[index].whole; }
    // Removes record `index`; the records after it move up one place.
    void erase(std::size_t index);
    void clear();

private:
    struct Span
    {
        std::uint64_t offset;
        std::uint32_t length;
        bool compact; // the bytes are the compact encoding, else stored bytes kept as they are
        bool whole;   // the whole record, nothing left out
    };

    // Writes the compact form of `stored` at the end of the bytes.
    Span put(QByteArrayView stored, bool whole);
    void ensureRoom(std::size_t more);
    // Moves the live records together once more than half the bytes are dead.
    void compactIfWasteful();

    char *m_bytes = nullptr; // malloc'd, m_capacity bytes
    std::size_t m_used = 0;
    std::size_t m_capacity = 0;
    std::size_t m_dead = 0;  // bytes of replaced and removed records
    std::optional<std::uint16_t> m_leaveOut;
    std::vector<Span> m_spans;
};
