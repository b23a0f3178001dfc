#include "system_tables.h"

#include <chrono>
#include <future>

namespace packages::pickers::detail {

const PlaceTable* systemPlacesIfReady(std::string& error) {
  static const std::shared_future<const PlaceTable*> loading =
      std::async(std::launch::async, [] { return &PlaceTable::system(); }).share();
  if (loading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
  try {
    return loading.get();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace packages::pickers::detail
