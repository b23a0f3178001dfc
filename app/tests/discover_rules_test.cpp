// The discover tab's pure rules: when a further page is read, which room the first cell opens,
// and how the home counters count unread items.

#include <gtest/gtest.h>

#include <limits>

#include "screens/home_screen.h"
#include "tabs/discover_tab.h"

namespace app {
namespace {

TEST(DiscoverPaging, AFurtherPageIsReadOnlyWhenEveryConditionHolds) {
  const PagingGate open{.pixels = 800,
                        .maxScrollExtent = 1000,
                        .outOfRange = false,
                        .canLoad = true,
                        .pageInFlight = false,
                        .shownCount = 10,
                        .loadedCount = 100,
                        .total = 500};
  struct Case {
    const char* name;
    PagingGate gate;
    bool loads;
  };
  // A plain function pointer rather than a generic lambda: g++ 12 fails with an internal
  // error on the generic form when optimising.
  const auto with = [&](void (*change)(PagingGate&)) {
    PagingGate gate = open;
    change(gate);
    return gate;
  };
  const Case cases[] = {
      {"at 0.8 of the extent", open, true},
      {"at the end", with([](PagingGate& g) { g.pixels = 1000; }), true},
      {"short of 0.8", with([](PagingGate& g) { g.pixels = 799.9; }), false},
      {"overscrolled", with([](PagingGate& g) { g.outOfRange = true; }), false},
      {"paging off", with([](PagingGate& g) { g.canLoad = false; }), false},
      {"a page in flight", with([](PagingGate& g) { g.pageInFlight = true; }), false},
      {"still loading", with([](PagingGate& g) { g.shownCount.reset(); }), false},
      {"empty grid", with([](PagingGate& g) { g.shownCount = 0; }), false},
      {"all read", with([](PagingGate& g) { g.loadedCount = 500; }), false},
      {"one left", with([](PagingGate& g) { g.loadedCount = 499; }), true},
      {"no total yet", with([](PagingGate& g) { g.total = 0; }), false},
      {"total unknown", with([](PagingGate& g) { g.total = -1; }), false},
      {"content fits the view", with([](PagingGate& g) { g.pixels = 0, g.maxScrollExtent = 0; }),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shouldLoadMore(c.gate), c.loads);
  }
}

TEST(DiscoverCountryTile, TheRoomFollowsTheUsersCountryAndFallsBackToTheGlobalRoom) {
  struct Case {
    std::string country;
    CountryRoom room;
  };
  const Case cases[] = {
      {"Thailand", {"TH", "Thailand", "Orvella Thailand"}},
      {"", {"GL", "Global", "Orvella Global"}},
      {"Atlantis", {"GL", "Global", "Orvella Global"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    EXPECT_EQ(countryRoomFor(c.country), c.room);
  }
}

}  // namespace
}  // namespace app
