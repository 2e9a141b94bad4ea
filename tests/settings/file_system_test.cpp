// What other users can do to a save, and what the save does about it (settings/file_system.h,
// settings/profile_file.h, settings::Save): links planted in shared folders, a configuration
// folder that is not the user's own or is reached through a link someone else may have put
// there, a save lock held by someone else, a umask that takes the
// owner's bits, no folder at all. Part of settings_tests.
//
// "Another user" is the account nobody's id: a test that needs one chowns files to it, so it
// runs as root and is skipped otherwise.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/calculator.h"
#include "core/errors.h"
#include "settings/file_system.h"
#include "settings/profile_file.h"
#include "settings/settings.h"
#include "tests/settings/test_support.h"

namespace {

using settings::ProfileFile;
using settings_test::ReadBytes;
using settings_test::WriteBytes;

constexpr uid_t kOtherUser = 65534;  // nobody

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The message of the exception a write throws; empty when it went through.
std::string WriteError(ProfileFile& file) {
  try {
    file.WriteInteger("pos", "top", 1);
  } catch (const core::Exception& error) {
    return error.Message();
  }
  return {};
}

// --- links in shared folders -------------------------------------------------------------------

struct SharedLinkRow {
  const char* name;
  mode_t folderMode;  // of the folder that holds the link
  uid_t folderOwner;  // 0 is this test (root)
  uid_t linkOwner;    // the link at the settings path
  bool dangling;      // the link points at a file that does not exist yet
  bool followed;      // the save writes where the link points
};
void PrintTo(const SharedLinkRow& row, std::ostream* out) { settings_test::PrintRowName(row, out); }

class SharedLinkTest : public testing::TestWithParam<SharedLinkRow> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "making another user's link needs root";
  }
  settings_test::TempFolder folder_;
};

// The victim's file lies in a folder of its own; the settings path is in the shared folder
// and links to it.
TEST_P(SharedLinkTest, FollowsOnlyWhatTheKernelWouldFollow) {
  const SharedLinkRow& row = GetParam();
  const std::string own = folder_.File("own");
  const std::string shared = folder_.File("shared");
  ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(shared.c_str(), row.folderMode), 0);
  ASSERT_EQ(::chown(shared.c_str(), row.folderOwner, row.folderOwner), 0);
  const std::string target = own + "/secret.txt";
  const std::string secret = "the user's own bytes\n";
  if (!row.dangling) {
    WriteBytes(target, secret);
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  }
  const std::string link = shared + "/mirukaru.ini";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), row.linkOwner, row.linkOwner), 0);

  ProfileFile file(link);
  if (row.followed) {
    EXPECT_EQ(WriteError(file), "");
    EXPECT_NE(ReadBytes(target).find("top=1"), std::string::npos);
  } else {
    EXPECT_EQ(WriteError(file), link + " に書き込めません");
    EXPECT_EQ(::access(target.c_str(), F_OK) == 0, !row.dangling) << "a file was made";
    if (!row.dangling) {
      EXPECT_EQ(ReadBytes(target), secret);
    }
    EXPECT_EQ(settings_test::EntryCount(shared), 1u);  // no lock file, no temporary file
  }
  EXPECT_EQ(settings_test::EntryCount(own), row.followed || !row.dangling ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SharedLinkTest,
    testing::Values(SharedLinkRow{"another_users_link_in_a_sticky_shared_folder", 01777, 0,
                                  kOtherUser, false, false},
                    SharedLinkRow{"another_users_dangling_link_in_a_sticky_shared_folder", 01777, 0,
                                  kOtherUser, true, false},
                    SharedLinkRow{"own_link_in_a_sticky_shared_folder", 01777, kOtherUser, 0, false,
                                  true},
                    SharedLinkRow{"folder_owners_link_in_a_sticky_shared_folder", 01777, kOtherUser,
                                  kOtherUser, false, true},
                    SharedLinkRow{"another_users_link_in_a_sticky_folder_only_its_owner_writes",
                                  01755, 0, kOtherUser, false, true},
                    SharedLinkRow{"another_users_link_in_a_folder_without_the_sticky_bit", 0777, 0,
                                  kOtherUser, false, true}),
    [](const testing::TestParamInfo<SharedLinkRow>& info) { return std::string(info.param.name); });

// The rule holds for every link of a chain: the user's own link into a shared folder, where
// another user's link leads on.
TEST(SharedLink, EachLinkOfAChainIsChecked) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's link needs root";
  settings_test::TempFolder folder;
  const std::string shared = folder.File("shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string target = folder.File("secret.txt");
  WriteBytes(target, "kept\n");
  const std::string planted = shared + "/planted";
  ASSERT_EQ(::symlink(target.c_str(), planted.c_str()), 0);
  ASSERT_EQ(::lchown(planted.c_str(), kOtherUser, kOtherUser), 0);
  const std::string path = folder.File("mirukaru.ini");
  ASSERT_EQ(::symlink(planted.c_str(), path.c_str()), 0);
  ProfileFile file(path);
  EXPECT_EQ(WriteError(file), path + " に書き込めません");
  EXPECT_EQ(ReadBytes(target), "kept\n");
}

// --- the user's configuration folder ------------------------------------------------------------

struct ConfigFolderRow {
  const char* name;
  mode_t mode;
  uid_t owner;  // 0 is this test (root); other owners need root
  bool refused;
};
void PrintTo(const ConfigFolderRow& row, std::ostream* out) {
  settings_test::PrintRowName(row, out);
}

class OwnFolderTest : public testing::TestWithParam<ConfigFolderRow> {};

TEST_P(OwnFolderTest, AnExistingFolderMustBeTheUsersAlone) {
  const ConfigFolderRow& row = GetParam();
  if (row.owner != ::geteuid() && ::geteuid() != 0) GTEST_SKIP() << "chown needs root";
  settings_test::TempFolder config;
  const std::string folder = config.File("mirukaru");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const settings::SettingsFile own(folder + "/mirukaru.ini", true);
  WriteBytes(own.path, "[pos]\ntop=1\n");
  ASSERT_EQ(::chown(folder.c_str(), row.owner, row.owner), 0);
  ASSERT_EQ(::chmod(folder.c_str(), row.mode), 0);

  core::PlainDisplay display;
  core::Calculator calc(display);
  const settings::PlainPlace place(50, 60, false);
  if (row.refused) {
    try {
      settings::Save(own, calc, place);
      ADD_FAILURE() << "the save went through";
    } catch (const core::Exception& error) {
      EXPECT_EQ(error.Message(),
                folder + " はほかのユーザーも変更できるフォルダーなので書き込めません");
    }
    EXPECT_EQ(ReadBytes(own.path), "[pos]\ntop=1\n");
    EXPECT_EQ(settings_test::EntryCount(folder), 1u);
  } else {
    settings::Save(own, calc, place);
    EXPECT_EQ(ReadBytes(own.path), "[pos]\ntop=50\nleft=60\n\n[buckup]\nbool=0\n");
  }
  EXPECT_EQ(ModeOf(folder), row.mode);  // an existing folder is never changed
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OwnFolderTest,
    testing::Values(ConfigFolderRow{"another_users_folder_open_to_all", 0777, kOtherUser, true},
                    ConfigFolderRow{"another_users_private_folder", 0700, kOtherUser, true},
                    ConfigFolderRow{"own_folder_open_to_the_group", 0770, 0, true},
                    ConfigFolderRow{"own_folder_open_to_all", 0777, 0, true},
                    ConfigFolderRow{"own_folder_others_may_read", 0755, 0, false},
                    ConfigFolderRow{"own_private_folder", 0700, 0, false}),
    [](const testing::TestParamInfo<ConfigFolderRow>& info) {
      return std::string(info.param.name);
    });

// --- what stands in the configuration folder's place ---------------------------------------------

struct FolderPlaceRow {
  const char* name;
  mode_t configMode;  // of the configuration folder, which holds the entry "mirukaru"
  bool link;          // "mirukaru" is a link to the folder "own", else "own" stands there itself
  uid_t entryOwner;   // of the link (or of the folder standing there); 0 is this test (root)
  uid_t targetOwner;  // of the folder "own"
  mode_t targetMode;  // of the folder "own"
  bool refused;
};
void PrintTo(const FolderPlaceRow& row, std::ostream* out) {
  settings_test::PrintRowName(row, out);
}

class FolderPlaceTest : public testing::TestWithParam<FolderPlaceRow> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "making another user's link or folder needs root";
  }
};

// A link in the folder's place leads to a folder of the user's own (or one that is not), away
// from the configuration folder; the save must go there only when no one else may have put
// the link there and the folder it leads to is the user's alone.
TEST_P(FolderPlaceTest, TheFolderIsTheUsersAloneAndSoIsItsLink) {
  const FolderPlaceRow& row = GetParam();
  settings_test::TempFolder root;
  const std::string config = root.File("config");
  ASSERT_EQ(::mkdir(config.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(config.c_str(), row.configMode), 0);
  const std::string folder = config + "/mirukaru";
  const std::string own = row.link ? root.File("own") : folder;
  ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
  ASSERT_EQ(::chown(own.c_str(), row.targetOwner, row.targetOwner), 0);
  ASSERT_EQ(::chmod(own.c_str(), row.targetMode), 0);
  if (row.link) {
    ASSERT_EQ(::symlink(own.c_str(), folder.c_str()), 0);
    ASSERT_EQ(::lchown(folder.c_str(), row.entryOwner, row.entryOwner), 0);
  }

  core::PlainDisplay display;
  core::Calculator calc(display);
  const settings::SettingsFile file(folder + "/mirukaru.ini", true);
  const settings::PlainPlace place(50, 60, false);
  if (row.refused) {
    try {
      settings::Save(file, calc, place);
      ADD_FAILURE() << "the save went through";
    } catch (const core::Exception& error) {
      EXPECT_EQ(error.Message(),
                folder + " はほかのユーザーも変更できるフォルダーなので書き込めません");
    }
    EXPECT_EQ(settings_test::EntryCount(own), 0u);  // no file, no lock file, no temporary file
  } else {
    settings::Save(file, calc, place);
    EXPECT_EQ(ReadBytes(own + "/mirukaru.ini"), "[pos]\ntop=50\nleft=60\n\n[buckup]\nbool=0\n");
    EXPECT_EQ(ModeOf(own + "/mirukaru.ini"), 0600u);
    EXPECT_EQ(settings_test::EntryCount(own), 1u);
  }
  EXPECT_EQ(settings_test::EntryCount(config), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FolderPlaceTest,
    testing::Values(
        FolderPlaceRow{"another_users_link_in_a_sticky_shared_folder", 01777, true, kOtherUser, 0,
                       0700, true},
        FolderPlaceRow{"another_users_link_in_a_shared_folder_without_the_sticky_bit", 0777, true,
                       kOtherUser, 0, 0700, true},
        FolderPlaceRow{"another_users_link_in_a_folder_open_to_the_group", 0770, true, kOtherUser,
                       0, 0700, true},
        FolderPlaceRow{"own_link_in_a_folder_others_may_read", 0755, true, 0, 0, 0700, false},
        FolderPlaceRow{"own_link_in_a_sticky_shared_folder", 01777, true, 0, 0, 0700, false},
        FolderPlaceRow{"another_users_link_in_a_folder_only_its_owner_writes", 0755, true,
                       kOtherUser, 0, 0700, false},
        FolderPlaceRow{"own_link_to_a_folder_others_may_write", 0755, true, 0, 0, 0777, true},
        FolderPlaceRow{"own_link_to_a_folder_the_group_may_write", 0755, true, 0, 0, 0770, true},
        FolderPlaceRow{"own_link_to_another_users_folder", 0755, true, 0, kOtherUser, 0700, true},
        FolderPlaceRow{"another_users_folder_in_a_shared_folder_without_the_sticky_bit", 0777,
                       false, kOtherUser, kOtherUser, 0700, true}),
    [](const testing::TestParamInfo<FolderPlaceRow>& info) {
      return std::string(info.param.name);
    });

// The rule holds for each link of a chain: the user's own link leads into a sticky shared
// folder, where another user's link leads on to a folder of the user's own.
TEST(FolderPlace, EachLinkOfAChainIsChecked) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's link needs root";
  settings_test::TempFolder root;
  const std::string shared = root.File("shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string own = root.File("own");
  ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(own.c_str(), (shared + "/planted").c_str()), 0);
  ASSERT_EQ(::lchown((shared + "/planted").c_str(), kOtherUser, kOtherUser), 0);
  const std::string config = root.File("config");
  ASSERT_EQ(::mkdir(config.c_str(), 0700), 0);
  const std::string folder = config + "/mirukaru";
  ASSERT_EQ(::symlink("../shared/planted", folder.c_str()), 0);
  settings::fs::OwnerOnlyFolder held(folder);
  EXPECT_EQ(held.Status(), settings::fs::FolderStatus::kForeign);
  EXPECT_EQ(held.Path(), "");
  EXPECT_EQ(settings_test::EntryCount(own), 0u);
}

// Once checked, the folder is held: a link swapped into its name afterwards (as anyone may in
// a folder without the sticky bit) does not move the save.
TEST(FolderPlace, TheSaveGoesIntoTheFolderAsChecked) {
  settings_test::TempFolder root;
  const std::string folder = root.File("mirukaru");
  const settings::fs::OwnerOnlyFolder held(folder);
  ASSERT_EQ(held.Status(), settings::fs::FolderStatus::kReady);
  EXPECT_EQ(ModeOf(folder), 0700u);
  const std::string moved = root.File("moved");
  const std::string elsewhere = root.File("elsewhere");
  ASSERT_EQ(::rename(folder.c_str(), moved.c_str()), 0);
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), folder.c_str()), 0);
  ProfileFile file(folder + "/mirukaru.ini", settings::fs::NewFileMode::kOwnerOnly,
                   held.Path() + "/mirukaru.ini");
  EXPECT_EQ(WriteError(file), "");
  EXPECT_EQ(ReadBytes(moved + "/mirukaru.ini"), "[pos]\ntop=1\n");
  EXPECT_EQ(settings_test::EntryCount(moved), 1u);
  EXPECT_EQ(settings_test::EntryCount(elsewhere), 0u);
}

TEST(OwnFolder, NoConfigurationFolderIsSaidInWords) {
  const settings::SettingsFile nowhere = settings::SettingsFileFor("/opt/m/mirukaru", true, "");
  core::PlainDisplay display;
  core::Calculator calc(display);
  try {
    settings::Save(nowhere, calc, settings::PlainPlace());
    ADD_FAILURE() << "the save went through";
  } catch (const core::Exception& error) {
    EXPECT_EQ(error.Message(),
              "設定ファイルを置くフォルダーが見つからないため、設定を保存できません");
  }
}

// --- a save lock held by another process ---------------------------------------------------------

// The lock taken as another process takes it: an open file description of its own.
class ForeignLock {
 public:
  explicit ForeignLock(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT, 0600)) {
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~ForeignLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  ForeignLock(const ForeignLock&) = delete;
  ForeignLock& operator=(const ForeignLock&) = delete;
  bool Held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

struct BusyRow {
  const char* name;
  bool readOnlyFolder;  // no lock file can be made: the settings file itself is the lock
};
void PrintTo(const BusyRow& row, std::ostream* out) { settings_test::PrintRowName(row, out); }

class BusyLockTest : public testing::TestWithParam<BusyRow> {};

// Each row waits the whole bound (a few seconds) before it gives up.
TEST_P(BusyLockTest, ALockHeldPastTheBoundEndsTheSaveAndKeepsTheFile) {
  settings_test::TempFolder folder;
  const std::string path = folder.File("mirukaru.ini");
  WriteBytes(path, "[pos]\ntop=5\n");
  const ForeignLock holder(GetParam().readOnlyFolder ? path : folder.File(".mirukaru.ini.lock"));
  ASSERT_TRUE(holder.Held());
  const size_t entries = settings_test::EntryCount(folder.Path());
  ASSERT_EQ(::chmod(folder.Path().c_str(), GetParam().readOnlyFolder ? 0555 : 0700), 0);
  settings_test::PermissionBitsHonoured asUser;
  if (GetParam().readOnlyFolder && settings_test::CanCreateIn(folder.Path())) {
    GTEST_SKIP() << "permission bits are ignored";
  }
  ProfileFile file(path);
  EXPECT_EQ(WriteError(file), path + " は別のミルカル改が使用中です");
  EXPECT_EQ(ReadBytes(path), "[pos]\ntop=5\n");
  EXPECT_EQ(settings_test::EntryCount(folder.Path()), entries);
}

INSTANTIATE_TEST_SUITE_P(Rows, BusyLockTest,
                         testing::Values(BusyRow{"lock_file", false},
                                         BusyRow{"settings_file_in_a_read_only_folder", true}),
                         [](const testing::TestParamInfo<BusyRow>& info) {
                           return std::string(info.param.name);
                         });

// --- the umask ---------------------------------------------------------------------------------

struct UmaskRow {
  const char* name;
  mode_t umask;
  settings::fs::NewFileMode newFileMode;
  mode_t made;
};
void PrintTo(const UmaskRow& row, std::ostream* out) { settings_test::PrintRowName(row, out); }

class NewFileModeTest : public testing::TestWithParam<UmaskRow> {};

// Whatever the umask, the owner may write a new file again at the next save.
TEST_P(NewFileModeTest, ANewFileIsTheOwnersToReadAndWrite) {
  settings_test::TempFolder folder;
  const std::string path = folder.File("mirukaru.ini");
  ProfileFile file(path, GetParam().newFileMode);
  const mode_t old = ::umask(GetParam().umask);
  const std::string error = WriteError(file);
  ::umask(old);
  ASSERT_EQ(error, "");
  EXPECT_EQ(ModeOf(path), GetParam().made);
  settings_test::PermissionBitsHonoured asUser;
  file.WriteInteger("pos", "left", 2);
  EXPECT_EQ(ReadBytes(path), "[pos]\ntop=1\nleft=2\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NewFileModeTest,
    testing::Values(UmaskRow{"umask_277", 0277, settings::fs::NewFileMode::kUmask, 0600},
                    UmaskRow{"umask_377", 0377, settings::fs::NewFileMode::kUmask, 0600},
                    UmaskRow{"umask_222", 0222, settings::fs::NewFileMode::kUmask, 0644},
                    UmaskRow{"umask_022", 0022, settings::fs::NewFileMode::kUmask, 0644},
                    UmaskRow{"umask_000", 0000, settings::fs::NewFileMode::kUmask, 0666},
                    UmaskRow{"owner_only_umask_277", 0277, settings::fs::NewFileMode::kOwnerOnly,
                             0600}),
    [](const testing::TestParamInfo<UmaskRow>& info) { return std::string(info.param.name); });

}  // namespace
