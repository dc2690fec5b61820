#include "core/base/Held.h"

#include <gtest/gtest.h>

#include <utility>

using s::base::Held;

namespace {

// Counts the times it is given back.
struct Counted {
    int released = 0;
    void release() { ++released; }
};

} // namespace

// A held object is given back exactly once, by whichever holder has it last; a detached one is
// not given back at all.
TEST(Held, GivesTheObjectBackOnceOnEveryWayOut) {
    Counted a, b;
    {
        Held<Counted> h(&a);
        EXPECT_EQ(h.get(), &a);
        EXPECT_TRUE(h);
    }
    EXPECT_EQ(a.released, 1);

    {
        Held<Counted> first(&a);
        Held<Counted> second(std::move(first));
        EXPECT_FALSE(first);
        Held<Counted> third;
        third = std::move(second);
        EXPECT_EQ(a.released, 1);  // moving hands the object on, never gives it back
    }
    EXPECT_EQ(a.released, 2);

    {
        Held<Counted> h(&a);
        h.reset(&b);  // the old object goes back when another is held
        EXPECT_EQ(a.released, 3);
        EXPECT_EQ(b.released, 0);
        EXPECT_EQ(h.detach(), &b);
        EXPECT_FALSE(h);
    }
    EXPECT_EQ(b.released, 0);

    auto early = [&](bool leave) {
        Held<Counted> h(&b);
        if (leave) return 1;
        return 2;
    };
    early(true);
    early(false);
    EXPECT_EQ(b.released, 2);
    Held<Counted> empty;
    empty.reset();  // nothing held, nothing given back
}
