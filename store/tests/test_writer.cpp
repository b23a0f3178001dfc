// Helper process for the store tests.
//   store_test_writer batch <dir> <count>   sets Items/i0..i<count-1>, printing each id once
//                                           its write has returned
//   store_test_writer set <dir> <doc path> <field> <text>
//   store_test_writer increment <dir> <doc path> <count>
//                                           increments field "n" count times; a failed write
//                                           is printed to stderr and exits with 1
//   store_test_writer upload <dir> <local file> <path>
//                                           starts an upload, prints "uploading" after its
//                                           first chunk and then hangs, waiting to be killed
#include <cstdio>
#include <cstdlib>
#include <string>

#include <chrono>
#include <thread>

#include "store/file_store.h"
#include "store/sqlite_document_store.h"

int main(int argc, char** argv) {
  using namespace store;
  if (argc < 3) return 2;
  std::string mode = argv[1];
  if (mode == "upload" && argc == 5) {
    LocalFileStore::open(argv[2])->upload(argv[3], argv[4], {.onProgress = [](uint64_t, uint64_t) {
                                            std::printf("uploading\n");
                                            std::fflush(stdout);
                                            std::this_thread::sleep_for(std::chrono::minutes(1));
                                          }});
    return 3;
  }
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
  if (mode == "increment" && argc == 5) {
    long n = std::strtol(argv[4], nullptr, 10);
    DocumentPath doc = DocumentPath::parse(argv[3]);
    for (long i = 0; i < n; ++i) {
      try {
        db->update(doc, {{FieldPath::parse("n"), Value::increment(int64_t{1})}});
      } catch (const StoreError& e) {
        std::fprintf(stderr, "write %ld failed: %s\n", i, e.what());
        return 1;
      }
    }
    return 0;
  }
  if (mode == "set" && argc == 6) {
    db->set(DocumentPath::parse(argv[3]), Map{{argv[4], Value(std::string(argv[5]))}});
    return 0;
  }
  return 2;
}
