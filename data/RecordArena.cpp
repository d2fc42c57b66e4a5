/*
 * Packs many records end to end into one malloc block, with a list of spans giving each record's
 * offset, length and form. New bytes go in at m_used; replacing or erasing a record only counts
 * its old bytes in m_dead, until compactIfWasteful copies the live ones into a new block. So
 * m_used - m_dead is the total length of the spans. Growing, shrinking and compacting can move the
 * block, so pointers into it do not outlast a change, whereas the offsets stay usable.
 */
#include "data/RecordArena.h"

#include "data/HugePages.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

// The source is left without a block and with all counts at 0, so its destructor frees null and it
// can be filled again.
RecordArena::RecordArena(RecordArena &&other) noexcept
    : m_bytes(std::exchange(other.m_bytes, nullptr)), m_used(std::exchange(other.m_used, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)), m_dead(std::exchange(other.m_dead, 0)),
      m_leaveOut(std::exchange(other.m_leaveOut, std::nullopt)), m_spans(std::move(other.m_spans))
{
    other.m_spans.clear();
}

RecordArena &RecordArena::operator=(RecordArena &&other) noexcept
{
    if (this != &other) {
        std::free(m_bytes);
        m_bytes = std::exchange(other.m_bytes, nullptr);
        m_used = std::exchange(other.m_used, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_dead = std::exchange(other.m_dead, 0);
        m_leaveOut = std::exchange(other.m_leaveOut, std::nullopt);
        m_spans = std::move(other.m_spans);
        other.m_spans.clear();
    }
    return *this;
}

RecordArena::~RecordArena() { std::free(m_bytes); }

void RecordArena::reserve(std::size_t bytes, std::size_t records)
{
    // `bytes` is room wanted beyond m_used, while `records` is the total number of spans to hold,
    // those present included.
    if (bytes > m_capacity - m_used)
        ensureRoom(bytes);
    m_spans.reserve(records);
}

void RecordArena::shrinkToFit()
{
    if (m_capacity == m_used || !m_bytes)
        return;
    // At least 1, because realloc to size 0 may free the block and return null. When realloc
    // fails, the old block and capacity stay in force.
    const std::size_t capacity = std::max<std::size_t>(m_used, 1);
    // A large block shrinks in place.
    if (void *shrunk = std::realloc(m_bytes, capacity)) {
        m_bytes = static_cast<char *>(shrunk);
        m_capacity = capacity;
    }
}

void RecordArena::ensureRoom(std::size_t more)
{
    if (m_capacity - m_used >= more)
        return;
    // Grows by half, to at least 4096 bytes, or to the exact need if that is more. With capacity
    // 4096, 4000 used and 5000 wanted, 6144 is too small, so it becomes 9000.
    std::size_t capacity = std::max<std::size_t>(m_capacity + m_capacity / 2, 4096);
    capacity = std::max(capacity, m_used + more);
    // realloc moves a large block by remapping its pages, not by copying.
    void *grown = std::realloc(m_bytes, capacity);
    if (!grown)
        throw std::bad_alloc();
    m_bytes = static_cast<char *>(grown);
    m_capacity = capacity;
    preferHugePages(m_bytes, m_capacity);
}

RecordArena::Span RecordArena::put(QByteArrayView stored, bool whole)
{
    // The compact form is never longer than the stored one.
    ensureRoom(static_cast<std::size_t>(stored.size()));
    RecordView::Encoding encoding = RecordView::Encoding::Stored;
    bool leftOut = false;
    const qsizetype written =
        RecordView::writeCompactForm(stored, m_bytes + m_used, encoding, whole ? m_leaveOut : std::nullopt, leftOut);
    // Marked whole only if the caller passed a whole record and nothing was left out of it; a part
    // is written without applying m_leaveOut.
    const Span span{m_used, static_cast<std::uint32_t>(written), encoding == RecordView::Encoding::Compact,
                    whole && !leftOut};
    m_used += static_cast<std::size_t>(written);
    return span;
}

void RecordArena::append(QByteArrayView stored) { m_spans.push_back(put(stored, true)); }

void RecordArena::appendPart(QByteArrayView stored) { m_spans.push_back(put(stored, false)); }

void RecordArena::appendCopy(const RecordArena &from, std::size_t index)
{
    const Span &span = from.m_spans[index];
    ensureRoom(span.length);
    // Copied in the form it already has, so this arena's m_leaveOut is not applied. An empty
    // record skips memcpy, since either block may still be null.
    if (span.length > 0)
        std::memcpy(m_bytes + m_used, from.m_bytes + span.offset, span.length);
    m_spans.push_back(Span{m_used, span.length, span.compact, span.whole});
    m_used += span.length;
}

void RecordArena::appendAll(const RecordArena &other)
{
    // Only live bytes are copied, so the dead ones of `other` need no room and the copies lie
    // without gaps.
    ensureRoom(other.m_used - other.m_dead);
    m_spans.reserve(m_spans.size() + other.m_spans.size());
    for (const Span &span : other.m_spans) {
        std::memcpy(m_bytes + m_used, other.m_bytes + span.offset, span.length);
        m_spans.push_back(Span{m_used, span.length, span.compact, span.whole});
        m_used += span.length;
    }
}

void RecordArena::replace(std::size_t index, QByteArrayView stored)
{
    m_dead += m_spans[index].length;
    m_spans[index] = put(stored, true);
    compactIfWasteful();
}

void RecordArena::erase(std::size_t index)
{
    m_dead += m_spans[index].length;
    // Later records move down by one index; their bytes stay where they are.
    m_spans.erase(m_spans.begin() + static_cast<std::ptrdiff_t>(index));
    compactIfWasteful();
}

void RecordArena::clear()
{
    // Keeps the block and m_leaveOut, so refilling reuses the memory.
    m_used = 0;
    m_dead = 0;
    m_spans.clear();
}

void RecordArena::compactIfWasteful()
{
    // Compacts only when at least 64 KiB are dead and they make up half of m_used. With 300,000
    // used, 150,000 dead compacts and 140,000 does not; 60,000 dead of 100,000 stays, being under
    // 65,536.
    if (m_dead < 64 * 1024 || m_dead < m_used / 2)
        return;
    std::size_t used = 0;
    char *bytes = static_cast<char *>(std::malloc(std::max<std::size_t>(m_used - m_dead, 1)));
    if (!bytes)
        return; // keeps the waste rather than fail a change that is already made
    for (Span &span : m_spans) {
        std::memcpy(bytes + used, m_bytes + span.offset, span.length);
        // Set after the copy, which still needs the old offset.
        span.offset = used;
        used += span.length;
    }
    std::free(m_bytes);
    m_bytes = bytes;
    // Sized to the live bytes with no slack, so the next record added makes the block grow again.
    m_capacity = std::max<std::size_t>(m_used - m_dead, 1);
    m_used = used;
    m_dead = 0;
}
