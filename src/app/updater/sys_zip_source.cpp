/*
 * Lets libzip read a package through sys() instead of opening the path itself. The opened
 * descriptor and the size taken at opening go into a heap-allocated state, and libzip drives
 * source_callback with commands that read and move that state's offset. Ownership of the state
 * passes to libzip once the zip source exists, and from then on ZIP_SOURCE_FREE deletes it.
 */
#include "app/updater/sys_zip_source.h"

#include <cerrno>

#include "core/sys.h"
#include "core/sys_error.h"
#include "core/whole_file.h"

namespace tiru::updater {
namespace {

struct Source {
  SysFd fd;
  zip_uint64_t size = 0;
  zip_uint64_t offset = 0;
  zip_error_t error{};
};

// Each failing command leaves its reason in source->error and returns -1; libzip then fetches it
// with ZIP_SOURCE_ERROR.
zip_int64_t source_callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<Source*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      source->offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      if (source->offset >= source->size) return 0;
      ssize_t got;
      // A signal can interrupt the read before any byte arrives, so EINTR repeats it. pread takes
      // the position from source->offset and leaves the descriptor's own position alone.
      do got = sys().pread(source->fd.get(), data, length, static_cast<off_t>(source->offset));
      while (got < 0 && errno == EINTR);
      if (got < 0) {
        zip_error_set(&source->error, ZIP_ER_READ, errno);
        return -1;
      }
      // A short read moves the offset only by what came: 4096 asked and 1000 got at offset 0
      // leaves 1000 for the next read.
      source->offset += static_cast<zip_uint64_t>(got);
      return got;
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = source->size;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&source->error);
      delete source;
      return 0;
    case ZIP_SOURCE_SEEK: {
      zip_int64_t offset = zip_source_seek_compute_offset(source->offset, source->size, data, length, &source->error);
      if (offset < 0) return -1;
      source->offset = static_cast<zip_uint64_t>(offset);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(source->offset);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// Copies the text before zip_error_fini, which may free the string it came from.
std::string zip_error_text(zip_error_t& error) {
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

std::expected<ZipArchive, std::string> open_zip_through_sys(const std::string& path) {
  struct stat status {};
  auto fd = open_regular_file(path, status);
  if (!fd) return std::unexpected(fd.error().text);
  auto* source = new Source{std::move(*fd), static_cast<zip_uint64_t>(status.st_size), 0, {}};
  zip_error_init(&source->error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* zip_source = zip_source_function_create(source_callback, source, &error);
  if (!zip_source) {
    // No zip source exists to send ZIP_SOURCE_FREE, so the state is released by hand here.
    zip_error_fini(&source->error);
    delete source;
    return std::unexpected(zip_error_text(error));
  }
  zip_t* archive = zip_open_from_source(zip_source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive) {
    // Freeing the zip source runs the callback's ZIP_SOURCE_FREE, which deletes the state;
    // deleting it here as well would free it twice.
    zip_source_free(zip_source);
    return std::unexpected(zip_error_text(error));
  }
  return ZipArchive(archive);
}

}  // namespace tiru::updater
