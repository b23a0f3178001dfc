#include "system_tables.h"

#include <chrono>
#include <future>

#include "packages/pickers/countries.h"

namespace packages::pickers::detail {

const PlaceTable* systemPlacesIfReady(std::string& error) {
  // The worker reads the country table. Making that table here, before the future, orders their
  // destruction at exit: the future (which waits for a worker still loading) goes first, while
  // the country table the worker reads is still alive. A failure here is the worker's to report.
  static const std::shared_future<const PlaceTable*> loading = [] {
    try {
      (void)CountryTable::system();
    } catch (...) {
    }
    return std::async(std::launch::async, [] { return &PlaceTable::system(); }).share();
  }();
  if (loading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
  try {
    return loading.get();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace packages::pickers::detail
