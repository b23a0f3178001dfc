// Helper process for the store tests.
//   store_test_writer batch <dir> <count>   sets Items/i0..i<count-1>, printing each id once
//                                           its write has returned
//   store_test_writer set <dir> <doc path> <field> <text>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/sqlite_document_store.h"

int main(int argc, char** argv) {
  using namespace store;
  if (argc < 3) return 2;
  std::string mode = argv[1];
  auto db = SqliteDocumentStore::open(argv[2]);
  if (mode == "batch" && argc == 4) {
    long n = std::strtol(argv[3], nullptr, 10);
    CollectionPath items = CollectionPath::parse("Items");
    for (long i = 0; i < n; ++i) {
      std::string id = "i";
      id += std::to_string(i);  // (operator+ here trips a false -Wrestrict in g++ 12)
      db->set(items.doc(id), Map{{"n", Value(i)}, {"pad", Value(std::string(200, 'x'))}});
      std::printf("%s\n", id.c_str());
      std::fflush(stdout);
    }
    return 0;
  }
  if (mode == "set" && argc == 6) {
    db->set(DocumentPath::parse(argv[3]), Map{{argv[4], Value(std::string(argv[5]))}});
    return 0;
  }
  return 2;
}
