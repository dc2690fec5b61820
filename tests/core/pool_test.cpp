/*
 * Tests the object pools and the disposers built on them. EasyPooler is driven by three free
 * functions (create, destroy, reset) and a capacity. PoolerBase gets the same operations from
 * virtual overrides and adds a maxCount and optional size limits. Both hand out the last item put
 * back, reset items they keep, and destroy items they refuse. Arrays and ObjLocker hand their
 * contents to whatever disposer they hold. The class pools behind take<T>() give out objects in
 * their reset state.
 */
#include "core/cleaner/CleanerIObject.h"
#include "core/cleaner/CleanerRawObject.h"
#include "core/col/_array/ArrayP.h"
#include "core/thread/EasyPooler.h"
#include "core/thread/Pool.h"
#include "core/thread/PoolerBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// A record pool whose functions count what happens to the items.
struct Counters {
    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};
    std::atomic<int> resets{0};
};

// A plain global, because the item functions are bare function pointers with no context; the
// fixture points it at its own counters for the length of each test.
Counters* counters = nullptr;

struct Item {
    int value = 0;
};

void* createItem() {
    counters->created++;
    return new Item();
}
void destroyItem(void* p) {
    counters->destroyed++;
    delete static_cast<Item*>(p);
}
void resetItem(void* p) {
    counters->resets++;
    static_cast<Item*>(p)->value = 0;
}

class PoolTest : public ::testing::Test {
protected:
    // Set before the test body creates any pool, and cleared only after the body's pools are gone,
    // so every item callback finds live counters.
    void SetUp() override { counters = &c; }
    void TearDown() override { counters = nullptr; }
    Counters c;
};

} // namespace

TEST_F(PoolTest, EmptyPoolCreatesAndGivesBackTheSameObjectReset) {
    s::thread::EasyPooler pool(1000, createItem, destroyItem, resetItem);
    auto* a = static_cast<Item*>(pool.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(c.created, 1);
    a->value = 42;
    pool.put(a);
    EXPECT_EQ(pool.idleCount(), 1);
    EXPECT_EQ(c.resets, 1);
    auto* again = static_cast<Item*>(pool.get());
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->value, 0);
    EXPECT_EQ(c.created, 1);
    pool.put(again);
}

TEST_F(PoolTest, LastPutComesOutFirst) {
    s::thread::EasyPooler pool(1000, createItem, destroyItem, resetItem);
    void* a = pool.get();
    void* b = pool.get();
    pool.put(a);
    pool.put(b);
    EXPECT_EQ(pool.get(), b);
    EXPECT_EQ(pool.get(), a);
    pool.put(a);
    pool.put(b);
}

TEST_F(PoolTest, FullPoolDestroysWhatComesBack) {
    {
        s::thread::EasyPooler pool(1000, createItem, destroyItem, resetItem);
        std::vector<void*> items;
        // With capacity 1000, 1001 items out means the last put finds the pool full and destroys
        // that item instead of keeping it.
        for (int i = 0; i < 1001; ++i) items.push_back(pool.get());
        for (void* p : items) pool.put(p);
        EXPECT_EQ(pool.idleCount(), 1000);
        EXPECT_EQ(c.destroyed, 1);
        EXPECT_EQ(c.resets, 1000);  // the destroyed one was not reset
    }
    // Destroying the pool disposes of every idle item.
    EXPECT_EQ(c.destroyed, 1001);
}

TEST_F(PoolTest, CapacityZeroAlwaysCreatesAndDestroys) {
    // Capacity zero keeps nothing: every put destroys and every get creates, so the counts step
    // together (created 2, destroyed 2 after two rounds).
    s::thread::EasyPooler pool(0, createItem, destroyItem, resetItem);
    void* a = pool.get();
    pool.put(a);
    EXPECT_EQ(c.destroyed, 1);
    EXPECT_EQ(pool.idleCount(), 0);
    pool.put(pool.get());
    EXPECT_EQ(c.created, 2);
    EXPECT_EQ(c.destroyed, 2);
}

TEST_F(PoolTest, NullIsNeitherKeptNorDestroyed) {
    s::thread::EasyPooler pool(10, createItem, destroyItem, resetItem);
    // A null item is ignored outright; it is neither stored as idle nor passed to destroyItem.
    pool.put(nullptr);
    EXPECT_EQ(pool.idleCount(), 0);
    EXPECT_EQ(c.destroyed, 0);
}

TEST_F(PoolTest, GeneratorAndDestructorFacesUseTheStack) {
    s::thread::EasyPooler pool(10, createItem, destroyItem, resetItem);
    void* item = pool.generate();
    void* slot = item;
    // The disposer face does not free the item. It returns the item to the idle stack and nulls
    // the caller's slot, and a slot already holding null is left alone.
    pool.destroy(&slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(pool.idleCount(), 1);
    void* empty = nullptr;
    pool.destroy(&empty);
    EXPECT_EQ(pool.idleCount(), 1);
    EXPECT_EQ(pool.generate(), item);
    pool.put(item);
}

TEST_F(PoolTest, NewInstanceIsAnEmptyPoolWithTheSameConfiguration) {
    s::thread::EasyPooler pool(7, createItem, destroyItem, resetItem);
    pool.put(pool.get());
    // newInstance copies only the configuration: capacity 7 carries over, the one idle item does
    // not, and the copy is owned and deleted by the caller.
    auto* copy = static_cast<s::thread::EasyPooler*>(pool.newInstance());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->capacity(), 7);
    EXPECT_EQ(copy->idleCount(), 0);
    EXPECT_EQ(std::u16string(copy->getClassName()), u"s_thread_EasyPooler");
    delete copy;
}

TEST_F(PoolTest, OwningArrayGivesItsElementsBackAndComesBackWithoutDisposer) {
    s::thread::EasyPooler items(10, createItem, destroyItem, resetItem);
    auto* a = s::thread::take<s::col::_array::ArrayP>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->count(), 0u);
    EXPECT_EQ(a->items(), nullptr);
    // The pool itself serves as the disposer, so releasing the array puts both elements back as
    // idle items rather than freeing them.
    a->elementDisposer = &items;
    a->add(items.get());
    a->add(items.get());
    a->release();
    EXPECT_EQ(items.idleCount(), 2);
    auto* b = s::thread::take<s::col::_array::ArrayP>();
    // This holds only because nothing else takes or returns an ArrayP between the release and this
    // take.
    EXPECT_EQ(b, a);  // the class pool is last in, first out
    EXPECT_EQ(b->count(), 0u);
    EXPECT_EQ(b->capacity(), 0u);
    EXPECT_EQ(b->elementDisposer, nullptr);
    b->release();
}

// Several threads take and give back objects from one pool at once; every object that
// comes out must be in its reset state and owned by one thread only.
TEST_F(PoolTest, ManyThreadsShareOnePool) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 20000;
    // Six threads each hold three items, eighteen at once, against a capacity of 16, so some puts
    // are refused and destroy their item while others keep it.
    s::thread::EasyPooler pool(16, createItem, destroyItem, resetItem);
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&pool, &faults, t] {
            Item* held[3];
            for (int round = 0; round < kRounds; ++round) {
                for (auto& h : held) {
                    h = static_cast<Item*>(pool.get());
                    if (h->value != 0) faults++;
                    // The marker is t + 1, so it is never 0 and any item that comes out without
                    // its reset shows up as a fault.
                    h->value = t + 1;
                }
                for (auto& h : held) {
                    if (h->value != t + 1) faults++;
                    pool.put(h);
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(faults, 0);
    EXPECT_LE(pool.idleCount(), 16);
    // Every item has been put back once the threads have joined, so each one created is either
    // destroyed or idle.
    EXPECT_EQ(c.created - c.destroyed, pool.idleCount());
}

namespace {

// Counts what the virtual item operations do; items are ints on the heap.
class CountingPooler : public s::thread::PoolerBase {
public:
    // Runs in this derived destructor, where the overrides of destroyItem are still in effect;
    // once the base destructor runs, a virtual call would no longer reach them.
    ~CountingPooler() override { destroyIdleItems(); }
    s::base::IObject* newInstance() override { return nullptr; }
    void* generate() override {
        ++generated;
        return new int(0);
    }
    void resetItem(void* item) override {
        ++resets;
        *static_cast<int*>(item) = 0;
    }
    void destroyItem(void** slot) override {
        ++destroyed;
        delete static_cast<int*>(*slot);
        *slot = nullptr;
    }
    // The item's stored int is its size, so a test sets an item's size by writing to it before the
    // put.
    int32_t sizeOf(void* item) override { return *static_cast<int*>(item); }
    int generated = 0;
    int resets = 0;
    int destroyed = 0;
};

} // namespace

TEST(PoolerBase, KeepsOneMoreThanMaxCount) {
    CountingPooler pool;
    pool.maxCount = 2;
    std::vector<void*> items;
    for (int i = 0; i < 4; ++i) items.push_back(pool.get());
    EXPECT_EQ(pool.generated, 4);
    for (void* p : items) pool.put(p);
    // Kept while at most maxCount are idle: 0, 1 and 2 idle -> three kept, the fourth destroyed.
    EXPECT_EQ(pool.idleCount(), 3);
    EXPECT_EQ(pool.destroyed, 1);
    // The two kept last come out first: items[2] is the most recent one still idle, and items[3]
    // was destroyed.
    EXPECT_EQ(pool.get(), items[2]);
    pool.put(items[2]);
}

TEST(PoolerBase, SizeAccountingRefusesLargeItemsAndOverfullTotals) {
    CountingPooler pool;
    pool.sizeAccounting = true;
    pool.maxItemSize = 1024;
    pool.maxTotalSize = 1500;
    auto* big = static_cast<int*>(pool.get());
    *big = 1025;
    // The put without a size gets 1025 from sizeOf, above maxItemSize 1024, so the item is
    // destroyed.
    pool.put(big);  // size asked through sizeOf
    EXPECT_EQ(pool.destroyed, 1);
    EXPECT_EQ(pool.idleCount(), 0);

    auto* a = static_cast<int*>(pool.get());
    auto* b = static_cast<int*>(pool.get());
    // An explicit size is used as given and counts toward totalSize.
    pool.put(a, 1000);
    EXPECT_EQ(pool.totalSize(), 1000);
    pool.put(b, 600);  // 1600 > 1500
    EXPECT_EQ(pool.destroyed, 2);
    EXPECT_EQ(pool.idleCount(), 1);
}

TEST(PoolerBase, DestroyFaceGivesTheItemBack) {
    CountingPooler pool;
    void* item = pool.get();
    void* slot = item;
    pool.destroy(&slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(pool.idleCount(), 1);
    EXPECT_EQ(pool.resets, 1);
}

namespace {

class Probe : public s::base::IObject {
public:
    explicit Probe(int* deaths) : deaths_(deaths) {}
    ~Probe() override { ++*deaths_; }
    const char16_t* getClassName() const override { return u"s_test_Probe"; }
    s::base::IObject* newInstance() override { return nullptr; }

private:
    int* deaths_;
};

int freeCalls = 0;

} // namespace

TEST(Cleaners, DisposeAndNullTheSlotAndLeaveNullAlone) {
    int deaths = 0;
    // Cast to IObject* before void*, because the IObject cleaner reads the slot back as an
    // IObject* and deletes through its virtual destructor.
    void* slot = static_cast<s::base::IObject*>(new Probe(&deaths));
    s::cleaner::CleanerIObject::instance().destroy(&slot);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(slot, nullptr);
    s::cleaner::CleanerIObject::instance().destroy(&slot);
    EXPECT_EQ(deaths, 1);

    // Raw memory with no destructor; the raw cleaner frees it, nulls the slot, and ignores a
    // second call on null.
    void* raw = ::operator new(32);
    s::cleaner::CleanerRawObject::instance().destroy(&raw);
    EXPECT_EQ(raw, nullptr);
    s::cleaner::CleanerRawObject::instance().destroy(&raw);
}

TEST(Cleaners, OwningArrayDeletesItsElements) {
    int deaths = 0;
    auto* a = s::thread::take<s::col::_array::ArrayP>();
    a->elementDisposer = &s::cleaner::CleanerIObject::instance();
    for (int i = 0; i < 3; ++i) a->add(static_cast<s::base::IObject*>(new Probe(&deaths)));
    a->release();
    EXPECT_EQ(deaths, 3);
}

TEST(ObjLocker, FreeFnRunsOnceAndGuardedIsCleared) {
    freeCalls = 0;
    int deaths = 0;
    {
        s::thread::ObjLocker locker;
        locker.guarded = new Probe(&deaths);
        // A lambda with no captures, so it can be stored as a plain function pointer; that is why
        // it counts through the global freeCalls.
        locker.freeFn = [](void* p) {
            ++freeCalls;
            delete static_cast<Probe*>(p);
        };
        locker.lock();
        // Locked twice by one thread and unlocked twice; the guarded object is still freed only
        // once, when the locker is destroyed.
        locker.lock();  // recursive
        locker.unlock();
        locker.unlock();
    }
    EXPECT_EQ(freeCalls, 1);
    EXPECT_EQ(deaths, 1);
    {
        s::thread::ObjLocker locker;
        // With a disposer and no freeFn, destroying the locker hands the guarded object to the
        // IObject cleaner.
        locker.guarded = static_cast<s::base::IObject*>(new Probe(&deaths));
        locker.disposer = &s::cleaner::CleanerIObject::instance();
    }
    EXPECT_EQ(deaths, 2);
}

// The class pools are shared by every thread: arrays taken and given back concurrently
// always arrive empty.
TEST(ClassPool, ArraysTakenFromManyThreads) {
    constexpr int kThreads = 4;
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&faults, t] {
            for (int round = 0; round < 5000; ++round) {
                auto* a = s::thread::take<s::col::_array::ArrayP>();
                if (a->count() != 0 || a->elementDisposer != nullptr) faults++;
                // The address of a stack atomic is a valid element only because a freshly taken
                // array has no elementDisposer, so release never disposes of it.
                for (int i = 0; i <= round % 7; ++i) a->add(&faults);
                a->release();
            }
            (void)t;
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(faults, 0);
}
