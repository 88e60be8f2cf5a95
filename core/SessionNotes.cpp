/*
 * Keeps notes attached to sessions by list index while a project is open, and translates between
 * those indexes and file records, which name a session by the bits of its begin and an ordinal
 * among sessions with the same bits. BindNotes turns records into entries, NoteRecords turns
 * entries back; both must count ordinals alike, or a note would return on another session. In
 * between, Inserted and Erased must follow each change of the list so that indexes stay true.
 * Entries stay sorted by index, which the binary searches rely on.
 */
#include "core/SessionNotes.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>
#include <unordered_map>
#include <utility>

namespace vel {

namespace {

// Note returns a reference, so the empty answer needs an object that outlives the call.
const std::string kNoNote;

// Compared as bits, +0 and -0 differ and a NaN equals itself, unlike with ==.
std::uint64_t Bits(const TSession& s) {
    return std::bit_cast<std::uint64_t>(s.SessionBegin);
}

bool InOrder(std::span<const TSession> sessions) {
    // The negated <= makes a NaN beside another session count as out of order, which keeps it away
    // from the binary search.
    for (std::size_t i = 1; i < sessions.size(); ++i)
        if (!(sessions[i - 1].SessionBegin <= sessions[i].SessionBegin)) return false;
    return true;
}

}  // namespace

// The first entry at or after index, so also the place where a new one keeps the order.
std::vector<SessionNotes::Entry>::iterator SessionNotes::Find(int index) {
    return std::lower_bound(entries_.begin(), entries_.end(), index,
                            [](const Entry& e, int i) { return e.Index < i; });
}

const std::string& SessionNotes::Note(int index) const {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), index,
                                     [](const Entry& e, int i) { return e.Index < i; });
    return at != entries_.end() && at->Index == index ? at->Text : kNoNote;
}

void SessionNotes::Set(int index, std::string text) {
    const auto at = Find(index);
    const bool present = at != entries_.end() && at->Index == index;
    if (text.empty()) {
        if (present) entries_.erase(at);
    } else if (present) {
        at->Text = std::move(text);
    } else {
        entries_.insert(at, Entry{index, std::move(text)});
    }
}

std::string SessionNotes::Take(int index) {
    const auto at = Find(index);
    if (at == entries_.end() || at->Index != index) return {};
    std::string text = std::move(at->Text);
    entries_.erase(at);
    return text;
}

// The entry at index moves too, since its session was pushed back: notes at 2 and 5 become 3 and 6
// after an insert at 2.
void SessionNotes::Inserted(int index) {
    for (auto at = Find(index); at != entries_.end(); ++at) ++at->Index;
}

void SessionNotes::Erased(int index) {
    auto at = Find(index);
    if (at != entries_.end() && at->Index == index) at = entries_.erase(at);
    for (; at != entries_.end(); ++at) --at->Index;
}

SessionNotes BindNotes(std::span<const TSession> sessions, std::vector<NoteRecord> records,
                       std::size_t& orphans) {
    orphans = 0;
    if (records.empty()) return {};
    std::vector<SessionNotes::Entry> bound;
    bound.reserve(records.size());
    if (InOrder(sessions)) {
        // Sessions of one begin stand side by side: walk that run (equal values,
        // +0 and -0 alike) counting the ones of the same bits.
        // Records written from the list come in its order: each search gallops on
        // from where the last one stopped, so the list is walked about once.
        const auto earlier = [](const TSession& s, double b) { return s.SessionBegin < b; };
        auto from = sessions.begin();
        double last = -std::numeric_limits<double>::infinity();
        for (NoteRecord& r : records) {
            const double begin = std::bit_cast<double>(r.BeginBits);
            // A begin smaller than the last one, or a NaN on either side, restarts the search from
            // the front.
            if (!(begin >= last)) from = sessions.begin();
            last = begin;
            std::size_t step = 1;
            auto upTo = from;
            // Steps double while the session ahead is still too early: from 0 the probes are 1, 3,
            // 7, and the binary search then covers only the last gap.
            while (sessions.end() - upTo > static_cast<std::ptrdiff_t>(step) &&
                   upTo[static_cast<std::ptrdiff_t>(step)].SessionBegin < begin) {
                upTo += static_cast<std::ptrdiff_t>(step);
                step *= 2;
            }
            const auto searchEnd = sessions.end() - upTo > static_cast<std::ptrdiff_t>(step)
                                       ? upTo + static_cast<std::ptrdiff_t>(step) + 1
                                       : sessions.end();
            auto at = std::lower_bound(upTo, searchEnd, begin, earlier);
            // Kept at the start of the run, before the loop below moves on, so a further record of
            // the same begin counts from its first session.
            from = at;
            std::uint32_t seen = 0;
            for (; at != sessions.end() && at->SessionBegin == begin; ++at) {
                if (Bits(*at) == r.BeginBits && seen++ == r.Ordinal) break;
            }
            // Still inside the run means the break was taken; otherwise the run ended before the
            // ordinal was reached.
            if (at != sessions.end() && at->SessionBegin == begin) {
                bound.push_back({static_cast<int>(at - sessions.begin()), std::move(r.Text)});
            } else {
                ++orphans;
            }
        }
    } else {
        // A file read out of order: count each begin's sessions as the list has them.
        std::unordered_map<std::uint64_t, std::vector<int>> wanted;
        // Only begins that some record names get a list, so the lookup below always finds its key.
        for (const NoteRecord& r : records) wanted.try_emplace(r.BeginBits);
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            const auto it = wanted.find(Bits(sessions[i]));
            if (it != wanted.end()) it->second.push_back(static_cast<int>(i));
        }
        for (NoteRecord& r : records) {
            const std::vector<int>& at = wanted[r.BeginBits];
            if (r.Ordinal < at.size()) {
                bound.push_back({at[r.Ordinal], std::move(r.Text)});
            } else {
                ++orphans;
            }
        }
    }
    const auto earlier = [](const SessionNotes::Entry& a, const SessionNotes::Entry& b) {
        return a.Index < b.Index;
    };
    // Records written from a list in order come in order.
    if (!std::is_sorted(bound.begin(), bound.end(), earlier))
        std::sort(bound.begin(), bound.end(), earlier);
    return SessionNotes(std::move(bound));
}

std::vector<NoteRecord> NoteRecords(std::span<const TSession> sessions, const SessionNotes& notes) {
    std::vector<NoteRecord> records;
    records.reserve(notes.Count());
    const bool inOrder = InOrder(sessions);
    std::unordered_map<std::uint64_t, std::uint32_t> seen;
    std::size_t next = 0;  // out of order: sessions counted into seen so far
    for (const SessionNotes::Entry& e : notes.Entries()) {
        const auto index = static_cast<std::size_t>(e.Index);
        if (index >= sessions.size()) continue;
        const std::uint64_t bits = Bits(sessions[index]);
        std::uint32_t ordinal = 0;
        if (inOrder) {
            const double begin = sessions[index].SessionBegin;
            for (std::size_t i = index; i > 0 && sessions[i - 1].SessionBegin == begin; --i)
                if (Bits(sessions[i - 1]) == bits) ++ordinal;
        } else {
            // Entries ascend by index, so one forward pass serves them all. The session itself is
            // not yet counted: for begins 7, 3, 7 and a note at 2, the ordinal is 1.
            for (; next < index; ++next) ++seen[Bits(sessions[next])];
            ordinal = seen[bits];
        }
        records.push_back({bits, ordinal, e.Text});
    }
    return records;
}

}  // namespace vel
