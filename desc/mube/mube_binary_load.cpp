// Loading a binary ("V2.1") MUBE description into memory, every size and offset checked
// before use.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "desc/mube/mube_binary.h"
#include "desc/mube/mube_codes.h"

namespace {

// The whole file in memory and a read position; every take checks what is left.
class FileBytes {
 public:
  // Reads the whole file; false when it cannot be opened or read.
  bool Load(const char *path) {
    int fd = open(path, O_RDONLY);
    if (fd < 0) return false;
    bool ok = ReadAll(fd);
    close(fd);
    return ok;
  }

  bool Take(void *out, size_t size) {
    if (size > bytes_.size() - position_) return false;
    if (size > 0) std::memcpy(out, bytes_.data() + position_, size);
    position_ += size;
    return true;
  }

  bool TakeInt(int32_t *out) { return Take(out, sizeof *out); }

  size_t Left() const { return bytes_.size() - position_; }

 private:
  bool ReadAll(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    try {
      bytes_.resize(static_cast<size_t>(status.st_size));
    } catch (const std::bad_alloc &) {
      return false;
    }
    size_t done = 0;
    while (done < bytes_.size()) {
      ssize_t got = read(fd, bytes_.data() + done, bytes_.size() - done);
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    return true;
  }

  std::vector<char> bytes_;
  size_t position_ = 0;
};

// Reads a sized block of offsets: the size (bytes, whole offsets) then the offsets, at least
// `needed` of them. Answers 1, MUBE_CANNOT_READ or no_memory.
int TakeOffsetBlock(FileBytes *file, int64_t needed, int64_t most, int no_memory, int32_t *size,
                    std::vector<int32_t> *block) {
  if (!file->TakeInt(size)) return MUBE_CANNOT_READ;
  if (*size < 0 || *size % 4 != 0) return MUBE_CANNOT_READ;
  int64_t count = *size / 4;
  if (count < needed || (most >= 0 && count > most)) return MUBE_CANNOT_READ;
  if (static_cast<size_t>(*size) > file->Left()) return MUBE_CANNOT_READ;
  try {
    block->resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc &) {
    return no_memory;
  }
  return file->Take(block->data(), static_cast<size_t>(*size)) ? 1 : MUBE_CANNOT_READ;
}

// Offsets needed by `items` tables or constants of `per_item` offsets each: one more closes
// the last field.
int64_t OffsetsNeeded(int32_t items, int per_item) {
  return items == 0 ? 0 : static_cast<int64_t>(items) * per_item + 1;
}

bool InsideData(const std::vector<int32_t> &block, int32_t data_size) {
  for (int32_t offset : block) {
    if (offset < 0 || offset > data_size) return false;
  }
  return true;
}

int LoadImage(FileBytes *file, OldMubeStruct *image) {
  if (!file->Take(image->version, 8)) return MUBE_CANNOT_READ;
  if (std::memcmp(image->version, "V2.1", 4) != 0) return MUBE_BAD_VERSION;
  image->loaded_size = 8;

  int32_t size = 0;
  int status = TakeOffsetBlock(file, 0, MUBE_BINARY_HEADER_OFFSETS, MUBE_NO_IMAGE_MEMORY, &size,
                               &image->offsets);
  if (status != 1) return status;
  image->loaded_size += 4 + size;

  if (!file->TakeInt(&image->n_tables) || image->n_tables < 0) return MUBE_CANNOT_READ;
  status = TakeOffsetBlock(file, OffsetsNeeded(image->n_tables, MUBE_BINARY_TABLE_OFFSETS), -1,
                           MUBE_NO_TABLE_MEMORY, &size, &image->table_block);
  if (status != 1) return status;
  image->loaded_size += 8 + size;

  if (!file->TakeInt(&image->n_constants) || image->n_constants < 0) return MUBE_CANNOT_READ;
  status = TakeOffsetBlock(file, OffsetsNeeded(image->n_constants, MUBE_BINARY_CONST_OFFSETS), -1,
                           MUBE_NO_CONST_MEMORY, &size, &image->const_block);
  if (status != 1) return status;
  image->loaded_size += 8 + size;

  if (!file->TakeInt(&image->data_size) || image->data_size < 0) return MUBE_CANNOT_READ;
  if (static_cast<size_t>(image->data_size) > file->Left()) return MUBE_CANNOT_READ;
  try {
    // One NUL past the block, so that no text answer read as a C string leaves the image.
    image->data.assign(static_cast<size_t>(image->data_size) + 1, '\0');
  } catch (const std::bad_alloc &) {
    return MUBE_NO_IMAGE_MEMORY;
  }
  file->Take(image->data.data(), static_cast<size_t>(image->data_size));
  image->loaded_size += 4 + image->data_size;

  if (!InsideData(image->offsets, image->data_size) ||
      !InsideData(image->table_block, image->data_size) ||
      !InsideData(image->const_block, image->data_size)) {
    return MUBE_CANNOT_READ;
  }
  return 1;
}

}  // namespace

int create_mube_structure(OldMubeStruct **out) {
  *out = new (std::nothrow) OldMubeStruct;
  return *out != nullptr ? 1 : MUBE_NO_IMAGE_MEMORY;
}

void free_mube_structure(OldMubeStruct *image) {
  if (image != nullptr) *image = OldMubeStruct();
}

short ParseOldMUBE(OldMubeStruct *image, const char *path) {
  free_mube_structure(image);
  FileBytes file;
  if (!file.Load(path)) return MUBE_CANNOT_READ;
  int status = LoadImage(&file, image);
  if (status != 1) {
    free_mube_structure(image);
    return static_cast<short>(status);
  }
  image->loaded = true;
  return 1;
}
