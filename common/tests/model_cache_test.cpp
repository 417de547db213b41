/*
 * Tests the model cache. Lookups by data-file path share one reference-counted record, and the
 * cache trims unreferenced entries once it holds more than it keeps. Each test writes model data
 * files that carry their own device names. Many tests delete a file after the lookup, so that only
 * the cache can answer the later ones. The fixture creates the cache before each test and frees it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kelo_test_support.h"
#include "model/model_cache.h"
#include "model_file_builder.h"

namespace {

using kelo::testing::ModelFile;

class ModelCacheTest : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ModelCacheCreate();
  }
  void TearDown() override {
    ModelCacheFree();
    MachineTest::TearDown();
  }

  static std::string WindowsPath(int index) { return "c:\\drivers\\model" + std::to_string(index) + ".dat"; }
  static std::u16string DataFile(int index) {
    const std::string path = WindowsPath(index);
    // Widening byte by byte is enough, because the path is ASCII.
    return std::u16string(path.begin(), path.end());
  }
  static std::string DeviceName(int index) { return "MODEL " + std::to_string(index); }

  // Writes a data file whose device name tells which file a record came from.
  void Write(int index) {
    ModelFile file;
    file.Name(kelo::testing::kDeviceNameAt, DeviceName(index));
    // Two forms, so that the concurrent test can check a count of 2 and a width of 100000 for
    // entry 1.
    file.Forms({{"Label", 60000, 30000}, {"Default", 100000, 100000}});
    const std::vector<uint8_t> bytes = file.Bytes();
    const std::filesystem::path host = HostPath(WindowsPath(index));
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void Remove(int index) { std::filesystem::remove(HostPath(WindowsPath(index))); }

  static ModelRecord* Get(int index) { return ModelCacheGet(DataFile(index).c_str()); }

  // With the data file gone, only a cached record can still be had. Leaves no reference.
  static bool Cached(int index) {
    ModelRecord* model = Get(index);
    // Released before returning; the pointer is then only compared with null, never read.
    ReleaseModelRecord(model);
    return model != nullptr;
  }
};

TEST_F(ModelCacheTest, HitReturnsTheCachedRecordWhateverTheCaseOfTheName) {
  Write(0);
  ModelRecord* first = Get(0);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->deviceName, "MODEL 0");
  // With the file gone, the next lookup can only be answered from the cache.
  Remove(0);
  // The same path in other case still finds the cached record.
  ModelRecord* second = ModelCacheGet(u"C:\\DRIVERS\\MODEL0.DAT");
  EXPECT_EQ(second, first);
  ReleaseModelRecord(first);
  ReleaseModelRecord(second);
}

TEST_F(ModelCacheTest, MissThatCannotLoadFailsWithTheLoadersError) {
  const std::filesystem::path host = HostPath("c:\\drivers\\model1.dat");
  std::filesystem::create_directories(host.parent_path());
  // Cleared so that the check sees the loader's error and not a leftover one.
  SetLastError(0);
  // model0.dat was never written, although its directory exists.
  EXPECT_EQ(Get(0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // model1.dat exists but is not a data file.
  std::ofstream(host) << "not a data file";
  SetLastError(0);
  EXPECT_EQ(Get(1), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST_F(ModelCacheTest, PastSixteenEntriesInUseTheCacheGrowsAndTrimsOnceTheyAreReleased) {
  // Two more files than the cache keeps, so a trim has entries to drop.
  constexpr int kFiles = MODEL_CACHE_KEPT + 2;
  std::vector<ModelRecord*> held;
  for (int i = 0; i < kFiles; ++i) {
    Write(i);
    held.push_back(Get(i));
    ASSERT_NE(held.back(), nullptr) << i;
  }
  // Every record is still cached: each lookup succeeds without its file.
  for (int i = 0; i < kFiles; ++i) {
    Remove(i);
    // Each hit adds a reference, so every record now holds two.
    EXPECT_EQ(Get(i), held[i]) << i;
  }
  for (ModelRecord* model : held) {
    ReleaseModelRecord(model);
    // Two releases, to match the two lookups.
    ReleaseModelRecord(model);
  }

  // Most recently used first: 17, 16, ..., 0, none referenced. The next lookup trims to 16,
  // least recently used first among the first 16 unreferenced entries from the front (17..2):
  // entries 2 and 3 go.
  EXPECT_EQ(ModelCacheGet(u"c:\\drivers\\absent.dat"), nullptr);
  for (int i = 0; i < kFiles; ++i) EXPECT_EQ(Cached(i), i != 2 && i != 3) << i;
}

TEST_F(ModelCacheTest, ReleasingMoreThanWasTakenLeavesTheEntryUnreferenced) {
  std::vector<ModelRecord*> held;
  // Sixteen records, each still referenced, which keeps them from being trimmed.
  for (int i = 1; i <= MODEL_CACHE_KEPT; ++i) {
    Write(i);
    held.push_back(Get(i));
  }
  Write(0);
  ModelRecord* model = Get(0);
  ASSERT_NE(model, nullptr);
  ReleaseModelRecord(model);
  // One lookup, two releases; the second release must not leave a negative count that keeps the
  // entry alive.
  ReleaseModelRecord(model);
  Remove(0);

  // Seventeen entries, and model 0 the only one without references: the next lookup drops it.
  EXPECT_EQ(ModelCacheGet(u"c:\\drivers\\absent.dat"), nullptr);
  EXPECT_FALSE(Cached(0));
  for (ModelRecord* record : held) ReleaseModelRecord(record);
}

TEST_F(ModelCacheTest, DeviceNameIsStoredInTheSharedRecordCut) {
  Write(0);
  ModelRecord* model = Get(0);
  ASSERT_NE(model, nullptr);
  // 40 characters go in, and 31 are stored, plus the NUL.
  ModelCacheSetDeviceName(model, std::string(40, 'D').c_str());
  EXPECT_EQ(std::string(model->deviceName), std::string(31, 'D'));
  Remove(0);
  // The file is gone, so this lookup returns the cached record. It shows that the cut name was
  // stored in the shared record itself.
  ModelRecord* again = Get(0);
  EXPECT_EQ(std::string(again->deviceName), std::string(31, 'D'));
  ReleaseModelRecord(again);
  ReleaseModelRecord(model);
}

TEST_F(ModelCacheTest, ThreadsLookingUpOneFileTogetherShareOneRecord) {
  constexpr int kThreads = 8;
  Write(0);
  // The barrier releases all threads together, so they race on the first load of the same file.
  std::barrier start(kThreads);
  std::vector<ModelRecord*> records(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      records[t] = Get(0);
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_NE(records[0], nullptr);
  for (ModelRecord* record : records) EXPECT_EQ(record, records[0]);
  for (ModelRecord* record : records) ReleaseModelRecord(record);
}

TEST_F(ModelCacheTest, ConcurrentLookupsOverMoreFilesThanItKeepsNeverLoseARecordInUse) {
  constexpr int kFiles = MODEL_CACHE_KEPT + 4;
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  for (int i = 0; i < kFiles; ++i) Write(i);
  std::atomic<int> failures{0};
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) {
        // Example: thread 1 in round 0 gets a = 7 and b = 12. b always differs from a, because
        // kFiles is larger than 5.
        const int a = (t * 7 + round) % kFiles;
        const int b = (a + 5) % kFiles;
        // The first record is still held while the second lookup runs, which may trim the cache,
        // so a referenced record has to survive that trim.
        ModelRecord* first = Get(a);
        ModelRecord* second = Get(b);
        // A record dropped while in use would show here, or to the address sanitizer.
        if (first == nullptr || DeviceName(a) != first->deviceName || first->forms.count != 2) ++failures;
        if (second == nullptr || DeviceName(b) != second->deviceName || second->forms.entries[1].width != 100000) ++failures;
        ReleaseModelRecord(first);
        ReleaseModelRecord(second);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
