// The seam's errors: errno's numbers translated to the portable codes, the words a message shows,
// and the reasons that the host's calls of the seam give when they fail.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "channel/os.h"
#include "temp_dir.h"

namespace {

using qm::os::Errc;

TEST(OsError, ErrnoNumbersTranslateToTheirCodesAndWords) {
  struct Case {
    int number;
    Errc code;
    const char* reason;  // what a message shows
  } cases[] = {
      {ENOENT, Errc::not_found, "no such file or directory"},
      {EACCES, Errc::permission, "permission denied"},
      {EPERM, Errc::permission, "permission denied"},
      {EEXIST, Errc::exists, "already exists"},
      {ENOTDIR, Errc::not_directory, "not a directory"},
      {EISDIR, Errc::is_directory, "is a directory"},
      {EBUSY, Errc::busy, "busy or locked"},
      {ETXTBSY, Errc::busy, "busy or locked"},
      {ENOSPC, Errc::no_space, "no space left on the device"},
      {EROFS, Errc::read_only, "read-only file system"},
      {EMFILE, Errc::too_many_files, "too many open files"},
      {ENFILE, Errc::too_many_files, "too many open files"},
      {ENOMEM, Errc::no_memory, "not enough memory"},
      {ENAMETOOLONG, Errc::name_too_long, "name too long"},
  };
  for (const Case& c : cases) {
    qm::os::Error e = qm::os::errno_error(c.number);
    EXPECT_TRUE(e) << c.reason;
    EXPECT_EQ(e.code, c.code) << c.reason;
    EXPECT_EQ(e.system, c.number) << c.reason;
    EXPECT_EQ(e.text, std::strerror(c.number)) << c.reason;
    EXPECT_EQ(e.reason(), c.reason);
    // The standard library's form of the same number says the same.
    EXPECT_EQ(qm::os::error_from(std::make_error_code(static_cast<std::errc>(c.number))).reason(), c.reason);
  }
}

TEST(OsError, OtherNumbersAreToldInTheSystemsWordsWithTheNumber) {
  for (int number : {EINVAL, E2BIG, EXDEV}) {
    qm::os::Error e = qm::os::errno_error(number);
    EXPECT_EQ(e.code, Errc::other) << number;
    EXPECT_EQ(e.reason(), std::string(std::strerror(number)) + " (" + std::to_string(number) + ")");
  }
}

TEST(OsError, NoErrorIsNone) {
  EXPECT_FALSE(qm::os::errno_error(0));
  EXPECT_FALSE(qm::os::error_from(std::error_code()));
  EXPECT_EQ(qm::os::Error().code, Errc::none);
}

TEST(OsError, TheLastErrorIsErrno) {
  errno = EACCES;
  EXPECT_EQ(qm::os::last_error().code, Errc::permission);
  EXPECT_EQ(qm::os::system_error(ENOENT).code, Errc::not_found);
}

// The objects a host makes under names that are taken: refused, and why.
TEST(OsError, HostObjectsUnderATakenNameAreRefusedAsExisting) {
  std::string name = qm::os::unique_channel_name();
  qm::os::Mapping first = qm::os::create_mapping(name, 4096);
  qm::os::Event first_event = qm::os::create_event(name + "_in");
  ASSERT_TRUE(first && first_event);
  qm::os::Error mapping_error, event_error;
  EXPECT_FALSE(qm::os::create_mapping(name, 4096, &mapping_error));
  EXPECT_FALSE(qm::os::create_event(name + "_in", &event_error));
  EXPECT_EQ(mapping_error.code, Errc::exists) << mapping_error.reason();
  EXPECT_EQ(event_error.code, Errc::exists) << event_error.reason();
  qm::os::remove_mapping_name(name);
  qm::os::remove_event_name(name + "_in");
}

TEST(OsError, AnEmptyMappingCannotBeMappedAndSaysSo) {
  std::string name = qm::os::unique_channel_name();
  qm::os::Mapping mapping = qm::os::create_mapping(name, 0);
  ASSERT_TRUE(mapping);
  qm::os::Error error;
  EXPECT_FALSE(qm::os::map_view(mapping, &error));
  EXPECT_EQ(error.code, Errc::other);
  EXPECT_EQ(error.reason(), "the object is empty (" + std::to_string(EINVAL) + ")");
  qm::os::remove_mapping_name(name);
}

// The ID file's writing and replacing where the path cannot hold a file.
TEST(OsError, TheIdFilesCallsSayWhyAPathCannotBeUsed) {
  qmtest::TempDir dir;
  dir.write("file", "not a folder");
  struct Case {
    std::string path;
    Errc code;
  } cases[] = {
      {dir.file("missing/ID"), Errc::not_found},
      {dir.file("file/ID"), Errc::not_directory},
  };
  for (const Case& c : cases) {
    qm::os::Error written;
    EXPECT_EQ(qm::os::write_new_file(c.path, "qm_1\r\n", &written), qm::os::NewFile::failed) << c.path;
    EXPECT_EQ(written.code, c.code) << c.path << ": " << written.reason();
  }
  // A missing file is gone, not a failure; a path through a file cannot be read.
  std::string name;
  qm::os::Error replaced;
  EXPECT_EQ(qm::os::remove_stale_id(dir.file("missing/ID"), name, &replaced), qm::os::Stale::gone);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(qm::os::remove_stale_id(dir.file("file/ID"), name, &replaced), qm::os::Stale::failed);
  EXPECT_EQ(replaced.code, Errc::not_directory) << replaced.reason();
  // Nothing was left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
