// The process-wide cache of parsed KEBO files.
#include "desc/kebo/kebo_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "catalogue/db/lock_wait.h"
#include "desc/desc_parse.h"

namespace {

const char kKeboSuffix[] = ".kebo.v2";

struct KeboSlot {
  bool keyed = false;  // false: a free slot
  DataKey key = 0;
  std::string path;  // the slot's KEBO file (or the file a failed search looked for)
  bool loaded = false;
  int64_t mtime = 0;  // modification time recorded by TimeCheck; 0 = none
  DescStore store;
};

struct KeboCache {
  KeboSlot slots[kKeboSlots];
  int current = 0;
  bool set_up = false;
  std::string single_file;  // empty: normal mode
};

KeboCache &Cache() {
  static KeboCache cache;
  return cache;
}

KeboSlot &CurrentSlot() { return Cache().slots[Cache().current]; }

bool IsSlot(int slot) { return slot >= 0 && slot < kKeboSlots; }

bool FileExists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

void SetUp() {
  KeboCache &cache = Cache();
  if (cache.set_up) return;
  std::atexit(KeboCleanup);
  for (KeboSlot &slot : cache.slots) {
    slot.keyed = false;
    slot.loaded = false;
  }
  cache.set_up = true;
}

// The name of the virtual instrument of a single file: after the last "/", up to the first ".".
std::string SingleFileName(const std::string &path) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.substr(0, name.find('.'));
}

// The three places of FindKebo; *looked_for is the last path tried.
bool SearchKebo(DataKey key, const char *vinst, std::string *looked_for) {
  const KeboSources &sources = CurrentKeboSources();
  const char *home_directory = sources.home_directory();
  std::string home = home_directory != nullptr ? home_directory : "";

  // A key that names no source is refused before any place is tried: the catalogue leaves the
  // last virtual name it found in place of an unknown key's, which would find another source's
  // file in the first place.
  char names[5][kKeboLevelNameSize] = {};
  if (!sources.key_to_strings(key, names[0], names[1], names[2], names[3], names[4])) {
    // A look-up that gave up the catalogue's lock says nothing of the key: the conversion
    // names the lock as its failure.
    if (CatalogueLockGivenUp()) return false;
    std::printf("ERROR - can not use this data key!\n");
    std::fflush(stdout);
    return false;
  }
  for (char *name : names) name[kKeboLevelNameSize - 1] = '\0';

  *looked_for = home + "/QVT/" + vinst + kKeboSuffix;
  if (FileExists(*looked_for)) return true;

  *looked_for = home + "/QVT/" + names[0] + "/" + names[1] + "/" + names[2] + "/" + names[3] + "/" +
                names[4] + kKeboSuffix;
  if (FileExists(*looked_for)) return true;

  const char *directory = FindKeboPath(key);
  if (directory == nullptr) return false;
  *looked_for = std::string(directory) + "/" + vinst + kKeboSuffix;
  if (!MkOnLine(key, looked_for->c_str())) {
    std::printf("%s : Is off-line, and can't be promoted.\n", looked_for->c_str());
    std::fflush(stdout);
    return false;
  }
  return true;
}

int LoadStatus(int parse_status) {
  if (parse_status == DESC_OPEN_FAILED) return KEBO_LOAD_OPEN_FAILED;
  if (parse_status == DESC_PARSE_FAILED) return KEBO_LOAD_PARSE_FAILED;
  return Cache().current;
}

// Single-file mode: the one file, loaded once per key.
int LoadSingleFile(DataKey key, std::string *vinst) {
  KeboCache &cache = Cache();
  *vinst = SingleFileName(cache.single_file);
  if (KeyIsLoaded(key)) return cache.current;
  KeboSlot &slot = CurrentSlot();
  ClearKeboSlot(cache.current);
  slot.keyed = false;
  slot.path = cache.single_file;
  slot.mtime = 0;
  int status = ParseKebo(slot.path.c_str());
  if (status == DESC_OPEN_FAILED) return KEBO_LOAD_NOT_FOUND;
  if (status != DESC_PARSE_OK) return KEBO_LOAD_PARSE_FAILED;
  slot.keyed = true;
  slot.key = key;
  return cache.current;
}

// Searches key's file and parses it into the current slot, which takes the key whatever the
// outcome, so that the slot names the file looked for.
int LoadIntoCurrentSlot(DataKey key, const std::string &vinst) {
  std::string path;
  bool found = SearchKebo(key, vinst.c_str(), &path);
  KeboSlot &slot = CurrentSlot();
  ClearKeboSlot(Cache().current);
  slot.keyed = true;
  slot.key = key;
  slot.path = path;
  slot.mtime = 0;
  if (!found) return KEBO_LOAD_NOT_FOUND;
  return LoadStatus(ParseKebo(slot.path.c_str()));
}

}  // namespace

int ReloadKEBOandGetVirtual(DataKey key, std::string *vinst) {
  SetUp();
  if (key == 0) return KEBO_LOAD_NOT_FOUND;
  KeboCache &cache = Cache();
  if (!cache.single_file.empty()) return LoadSingleFile(key, vinst);

  *vinst = CurrentKeboSources().virtual_name(key);
  if (!KeyIsLoaded(key) || !CurrentSlot().loaded) return LoadIntoCurrentSlot(key, *vinst);

  KeboSlot &slot = CurrentSlot();
  if (TimeCheck(slot.path.c_str(), cache.current) != 1) {
    ClearKeboSlot(cache.current);
    return LoadStatus(ParseKebo(slot.path.c_str()));
  }
  return cache.current;
}

int KeyIsLoaded(DataKey key) {
  KeboCache &cache = Cache();
  for (int i = 0; i < kKeboSlots; ++i) {
    const KeboSlot &slot = cache.slots[i];
    if (!slot.keyed || slot.key == key) {
      cache.current = i;
      return slot.keyed ? 1 : 0;
    }
  }
  cache.current = (cache.current + 1) % kKeboSlots;
  return 0;
}

int ParseKebo(const char *path) {
  FILE *file = std::fopen(path, "r");
  if (file == nullptr) {
    std::fprintf(stderr, "ParseKebo: ERROR - opening KEBO %s: %s\n", path, std::strerror(errno));
    return DESC_OPEN_FAILED;
  }
  DescNode *tree = nullptr;
  int status = DescParseStream(DESC_LANGUAGE_KEBO, file, path, &tree);
  if (std::fclose(file) != 0) std::perror("ParseKebo: ERROR - closing KEBO");
  if (status != DESC_PARSE_OK) return status;
  WalkKeboTree(Cache().current, tree, "");
  DeleteKebo(tree);
  CurrentSlot().loaded = true;
  return DESC_PARSE_OK;
}

int TimeCheck(const char *path, int slot) {
  struct stat status;
  if (!IsSlot(slot) || stat(path, &status) != 0) return -1;
  int64_t &recorded = Cache().slots[slot].mtime;
  int64_t modified = static_cast<int64_t>(status.st_mtime);
  if (recorded == 0) {
    recorded = modified;
    return 1;
  }
  if (recorded < modified) {
    recorded = modified;
    return 0;
  }
  return 1;
}

const char *FindKebo(DataKey key, const char *vinst) {
  static std::string path;
  std::string looked_for;
  if (!SearchKebo(key, vinst, &looked_for)) return nullptr;
  path = looked_for;
  return path.c_str();
}

const char *FindKeboPath(DataKey key) { return CurrentKeboSources().cfg_path(key, "KeboPath"); }

int MkOnLine(DataKey key, const char *path) {
  if (FileExists(path)) return 1;
  return CurrentKeboSources().promote_kebo(key);
}

const char *KeboCurrentPath() { return CurrentSlot().path.c_str(); }

void SetKeboFile(const char *path) { Cache().single_file = path != nullptr ? path : ""; }

void WalkKeboTree(int slot, const DescNode *node, const std::string &prefix) {
  if (IsSlot(slot)) WalkMUBETree(&Cache().slots[slot].store, node, prefix);
}

DescValueNode *Find_Name(int slot, const char *key, DescValueNode **list, int64_t limit) {
  if (!IsSlot(slot)) return nullptr;
  return FindNameinMUBE(&Cache().slots[slot].store, key, list, limit);
}

DescValueNode *AddKeboVal(DescValueNode **list, int kind, DescCell value) {
  return AddMUBEVal(list, kind, value);
}

void FreeKeboVals(DescValueNode **list) { FreeMUBEVals(list); }

int AddKeboKey(DataKey key, const char *name, int value) {
  std::string vinst;
  int slot = ReloadKEBOandGetVirtual(key, &vinst);
  if (slot < 0) return slot;
  Cache().slots[slot].store.Add("v2_" + vinst + "." + name, DescIntValue(value));
  return 1;
}

void ClearKeboSlot(int slot) {
  if (!IsSlot(slot)) return;
  Cache().slots[slot].store.clear();
  Cache().slots[slot].loaded = false;
}

void KeboCleanup() {
  for (int i = 0; i < kKeboSlots; ++i) {
    if (Cache().slots[i].loaded) ClearKeboSlot(i);
  }
}

void DumpKebo(int slot) {
  if (IsSlot(slot)) DumpDescStore(Cache().slots[slot].store, "KEBO:");
}

void KeboCacheReset() {
  KeboCache &cache = Cache();
  for (KeboSlot &slot : cache.slots) slot = KeboSlot();
  cache.current = 0;
  cache.single_file.clear();
}
