// The chunk rule and the check and joining of a chunked transfer.
#include "ClipboardChunks.h"
#include "ClipboardReassembly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZyrClipboard::ClipboardChunks;
using ZyrClipboard::ClipboardData;
using ZyrClipboard::ClipboardReassembly;

// Checks both halves of a chunked transfer: cutting one record into chunks, and judging and
// joining the chunks that come in. Both follow one rule: a chunk's remaining counts the bytes
// still to come after it, so size plus remaining must equal the remaining of the chunk before. The
// tables give each input with its expected answers, and the parameterised tests walk them chunk by
// chunk. Chunk is 262144 bytes, the size the expected values are built on.
const int Chunk = ClipboardChunks::ChunkSize;

// A record of n bytes counting 0, 1, 2, ... with remaining still to follow.
ClipboardData record(int n, int remaining = 0)
{
    ClipboardData data{n, Ice::ByteSeq(static_cast<std::size_t>(n)), remaining};
    // The cast wraps at 256, so byte 256 is 0 again.
    for (int i = 0; i < n; ++i)
        data.bytes[static_cast<std::size_t>(i)] = static_cast<Ice::Byte>(i);
    return data;
}

struct SplitCase
{
    const char* name;
    int bytes;
    int remaining;
    std::vector<std::pair<int, int>> chunks; // size, remaining
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class Split : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(Split, cuts_data_into_chunks_that_count_what_still_follows)
{
    const ClipboardData data = record(GetParam().bytes, GetParam().remaining);
    const std::vector<ClipboardData> chunks = ClipboardChunks::split(data);
    // Must stop the test on a mismatch, because the loop below indexes the expected list by the
    // actual chunk number.
    ASSERT_EQ(chunks.size(), GetParam().chunks.size());
    Ice::ByteSeq joined;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].size, GetParam().chunks[i].first) << i;
        EXPECT_EQ(chunks[i].bytes.size(), static_cast<std::size_t>(GetParam().chunks[i].first)) << i;
        EXPECT_EQ(chunks[i].remaining, GetParam().chunks[i].second) << i;
        joined.insert(joined.end(), chunks[i].bytes.begin(), chunks[i].bytes.end());
    }
    EXPECT_EQ(joined, data.bytes);
}

// A record's own remaining is carried through every chunk: with 600000 bytes and 100 to follow,
// the first chunk leaves 600000 - 262144 + 100 = 337956, and the last leaves 100. Empty data still
// gives one chunk, of size 0.
INSTANTIATE_TEST_SUITE_P(
    Chunks, Split,
    ::testing::Values(SplitCase{"empty", 0, 0, {{0, 0}}},
                      SplitCase{"one_chunk_exactly", Chunk, 7, {{Chunk, 7}}},
                      SplitCase{"one_byte_more", Chunk + 1, 0, {{Chunk, 1}, {1, 0}}},
                      SplitCase{"three_chunks_with_own_remaining", 600000, 100,
                                {{Chunk, 337956}, {Chunk, 75812}, {75712, 100}}},
                      SplitCase{"three_chunks_whole", 600000, 0, {{Chunk, 337856}, {Chunk, 75712}, {75712, 0}}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(Split, a_smaller_chunk_size_is_honoured)
{
    const std::vector<ClipboardData> chunks = ClipboardChunks::split(record(8192), 4096);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].remaining, 4096);
}

// A transfer as a list of chunks, and what the reassembly answers to each.
struct TransferCase
{
    const char* name;
    std::vector<ClipboardData> chunks;
    // One result per chunk; the test indexes both lists together, so they must be equally long.
    std::vector<ClipboardReassembly::Result> results;
    int joinedBytes; // after the last chunk
};

// Names the case in a failure message instead of dumping its bytes.
void PrintTo(const TransferCase& c, std::ostream* os)
{
    *os << c.name;
}

class Reassembly : public ::testing::TestWithParam<TransferCase>
{
};

TEST_P(Reassembly, answers_each_chunk_and_joins_a_whole_transfer)
{
    // Joins bytes, with low caps of 1000 bytes and 4 chunks so that small records can reach them.
    ClipboardReassembly transfer(true, 1000, 4);
    const TransferCase& c = GetParam();
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
        const ClipboardReassembly::Result result = transfer.add(c.chunks[i]);
        EXPECT_EQ(result, c.results[i]) << "chunk " << i;
        // The error text must be there exactly when the chunk is malformed, so a good chunk after
        // a bad one has to find it empty again.
        EXPECT_EQ(result == ClipboardReassembly::Malformed, !transfer.error().empty()) << "chunk " << i;
    }
    // Bytes gathered before a malformed or empty chunk must be gone: 10 bytes, an empty record,
    // then 3 bytes leave 3, not 13.
    EXPECT_EQ(transfer.takeBytes().size(), static_cast<std::size_t>(c.joinedBytes));
}

// Makes a record whose size field disagrees with the bytes it holds.
ClipboardData bytesClaimed(int size, int actual, int remaining = 0)
{
    ClipboardData data = record(actual, remaining);
    data.size = size;
    return data;
}

const ClipboardReassembly::Result More = ClipboardReassembly::Incomplete;
const ClipboardReassembly::Result Whole = ClipboardReassembly::Complete;
const ClipboardReassembly::Result None = ClipboardReassembly::Empty;
const ClipboardReassembly::Result Bad = ClipboardReassembly::Malformed;

// After record(10, 15) the next chunk must add up to 15: 10 + 5 continues it, 10 + 10 does not. A
// chunk of 0 bytes with 15 remaining adds up too, but is refused because it brings nothing. The
// byte cap is judged on the announced total, so 10 + 991 = 1001 fails on the first chunk.
INSTANTIATE_TEST_SUITE_P(
    Chunks, Reassembly,
    ::testing::Values(
        TransferCase{"single_record", {record(5)}, {Whole}, 5},
        TransferCase{"three_chunks", {record(10, 15), record(10, 5), record(5)}, {More, More, Whole}, 25},
        TransferCase{"empty_record_is_no_data", {ClipboardData{0, {}, 0}}, {None}, 0},
        TransferCase{"empty_record_ends_a_transfer_early", {record(10, 15), ClipboardData{0, {}, 0}, record(3)},
                     {More, None, Whole}, 3},
        TransferCase{"size_larger_than_bytes", {bytesClaimed(10, 3)}, {Bad}, 0},
        TransferCase{"size_smaller_than_bytes", {bytesClaimed(1, 3)}, {Bad}, 0},
        TransferCase{"negative_size", {bytesClaimed(-1, 0)}, {Bad}, 0},
        TransferCase{"negative_remaining", {record(3, -1)}, {Bad}, 0},
        TransferCase{"chunk_that_does_not_continue", {record(10, 15), record(10, 10)}, {More, Bad}, 0},
        TransferCase{"chunk_past_the_announced_end", {record(10, 5), record(10, 0)}, {More, Bad}, 0},
        TransferCase{"no_bytes_with_more_to_follow", {ClipboardData{0, {}, 9}}, {Bad}, 0},
        TransferCase{"stalled_continuation", {record(10, 15), ClipboardData{0, {}, 15}}, {More, Bad}, 0},
        TransferCase{"total_over_the_cap", {record(10, 991)}, {Bad}, 0},
        TransferCase{"total_at_the_cap", {record(500, 500), record(500)}, {More, Whole}, 1000},
        TransferCase{"more_chunks_than_allowed", {record(1, 4), record(1, 3), record(1, 2), record(1, 1), record(1)},
                     {More, More, More, More, Bad}, 0},
        TransferCase{"a_malformed_chunk_lets_the_next_transfer_start",
                     {record(10, 15), record(4, 4), record(2)}, {More, Bad, Whole}, 2}),
    [](const ::testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });

TEST(Reassembly, without_joining_keeps_no_bytes)
{
    ClipboardReassembly transfer(false);
    EXPECT_EQ(transfer.add(record(10, 5)), ClipboardReassembly::Incomplete);
    EXPECT_TRUE(transfer.inProgress());
    EXPECT_EQ(transfer.add(record(5)), ClipboardReassembly::Complete);
    // The transfer is still checked and completed, but there is nothing to take.
    EXPECT_TRUE(transfer.takeBytes().empty());
    EXPECT_FALSE(transfer.inProgress());
}

TEST(Reassembly, the_default_caps_take_sixteen_mebibytes_in_whole_chunks)
{
    ClipboardReassembly transfer(false);
    const int total = ClipboardChunks::MaxTransferBytes;
    int toFollow = total;
    ClipboardReassembly::Result result = ClipboardReassembly::Incomplete;
    // Passes only if the cap is a whole number of chunks; otherwise the last remaining would go
    // negative and be malformed.
    while (toFollow > 0 && result == ClipboardReassembly::Incomplete) {
        toFollow -= Chunk;
        result = transfer.add(record(Chunk, toFollow));
    }
    EXPECT_EQ(result, ClipboardReassembly::Complete);
    // The finished transfer is over, so this chunk opens a new one, announcing one byte more than
    // the cap.
    EXPECT_EQ(transfer.add(record(Chunk, total - Chunk + 1)), ClipboardReassembly::Malformed);
}

} // namespace
