/*
 * Checks LockedList, a list of pointers guarded by its own lock: how it grows, positional inserts
 * and removals, null and out-of-range input, and the lock itself. Capacity starts at 4 and grows
 * by 2 each time a full list takes another entry. clear only raises the capacity to the minimum it
 * is given. The last two tests show that a caller can hold the lock while the list's methods take
 * it again, and that appends from four threads at once keep every entry.
 */
#include "core/LockedList.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<int*> entriesOf(const LockedList<int>& list)
{
    return list.snapshot();
}

}

TEST(LockedList, AFifthEntryGrowsTheCapacityFromFourToSixAndKeepsOrder)
{
    int v[7] {};
    LockedList<int> list;
    EXPECT_EQ(list.capacity(), 4u);
    for (int i = 0; i < 4; ++i)
        list.append(&v[i]);
    EXPECT_EQ(list.capacity(), 4u);
    // Capacity 4 holds v[0] to v[3]; v[4] grows it to 6, and v[6] grows it to 8.
    list.append(&v[4]);
    EXPECT_EQ(list.capacity(), 6u);
    list.append(&v[5]);
    list.append(&v[6]);
    EXPECT_EQ(list.capacity(), 8u);
    EXPECT_EQ(entriesOf(list), (std::vector<int*> { &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6] }));
}

TEST(LockedList, InsertAtBeyondTheEndAppends)
{
    int a = 0, b = 0, c = 0, x = 0;
    LockedList<int> list;
    list.append(&a);
    list.append(&b);
    list.append(&c);
    // Index 10 lies past the three entries, so x goes to the end instead of failing.
    list.insertAt(10, &x);
    EXPECT_EQ(entriesOf(list), (std::vector<int*> { &a, &b, &c, &x }));
}

TEST(LockedList, InsertAtMovesLaterEntriesUpAndGrowsWhenFull)
{
    int v[5] {};
    LockedList<int> list;
    for (int i = 0; i < 4; ++i)
        list.append(&v[i]);
    // Inserting into a full list of 4 first grows it to 6, then moves v[1] to v[3] up one place.
    list.insertAt(1, &v[4]);
    EXPECT_EQ(list.capacity(), 6u);
    EXPECT_EQ(entriesOf(list), (std::vector<int*> { &v[0], &v[4], &v[1], &v[2], &v[3] }));
    // v[3] is now in the list twice; insertAt doesn't reject duplicates.
    list.insertAt(0, &v[3]);
    EXPECT_EQ(list.at(0), &v[3]);
}

TEST(LockedList, RemoveTakesOnlyTheFirstOfTwoEqualEntries)
{
    int a = 0, b = 0;
    LockedList<int> list;
    list.append(&a);
    list.append(&b);
    list.append(&a);
    // Only the first &a is removed. For a pointer not in the list, remove returns false and the
    // count stays at 2.
    EXPECT_TRUE(list.remove(&a));
    EXPECT_EQ(entriesOf(list), (std::vector<int*> { &b, &a }));
    int absent = 0;
    EXPECT_FALSE(list.remove(&absent));
    EXPECT_EQ(list.count(), 2u);
}

TEST(LockedList, NullEntriesAreIgnoredAndAtBeyondTheEndIsNull)
{
    int a = 0;
    LockedList<int> list;
    // Null is neither appended nor inserted, so &a lands at index 0, and indexOf(nullptr) gives
    // -1.
    list.append(nullptr);
    list.insertAt(0, nullptr);
    list.append(&a);
    EXPECT_EQ(list.count(), 1u);
    EXPECT_EQ(list.at(0), &a);
    EXPECT_EQ(list.at(1), nullptr);
    EXPECT_EQ(list.indexOf(&a), 0);
    EXPECT_EQ(list.indexOf(nullptr), -1);
}

TEST(LockedList, RemoveAtMovesLaterEntriesDownAndIgnoresABadIndex)
{
    int a = 0, b = 0, c = 0;
    LockedList<int> list;
    list.append(&a);
    list.append(&b);
    list.append(&c);
    list.removeAt(0);
    // Index 7 lies past the end and is ignored.
    list.removeAt(7);
    EXPECT_EQ(entriesOf(list), (std::vector<int*> { &b, &c }));
}

TEST(LockedList, ClearEmptiesAndGrowsTheStorageOnlyToTheMinimum)
{
    int v[6] {};
    LockedList<int> list;
    for (int& e : v)
        list.append(&e);
    // clear(4) empties the list but keeps the capacity of 6; clear(10) then raises it to 10.
    list.clear(4);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.capacity(), 6u);
    list.clear(10);
    EXPECT_EQ(list.capacity(), 10u);
    EXPECT_EQ(list.at(0), nullptr);
}

TEST(LockedList, TheLockIsReentrantForACallerHoldingIt)
{
    int a = 0;
    LockedList<int> list;
    // The test holds the list's lock while append takes it again, so the lock must be recursive or
    // this test would deadlock.
    std::lock_guard outer(list.lock());
    list.append(&a);
    EXPECT_EQ(list.count(), 1u);
}

TEST(LockedList, ConcurrentAppendsFromSeveralThreadsLoseNoEntry)
{
    // Four threads append 2000 distinct pointers each, and every one of the 8000 must be found
    // afterwards.
    constexpr int perThread = 2000;
    std::vector<int> values(4 * perThread);
    LockedList<int> list;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                list.append(&values[t * perThread + i]);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(list.count(), values.size());
    for (int& value : values)
        EXPECT_TRUE(list.contains(&value));
}
