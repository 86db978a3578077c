// Which files are mapped, and which are written through their mapping.
#include <linux/magic.h>

#include "storage/MappedFile.h"

namespace {

TEST(MappedFile, IsMappedWhereEveryProcessSeesItsPagesAndWrittenInPlaceWhereNoWriteNeedsANewBlock) {
    constexpr uint32_t UnknownFileSystem = 0x12345678;
    constexpr stTransfer Unmapped{};
    constexpr stTransfer Mapped{.bMapped = true};
    constexpr stTransfer InPlace{.bMapped = true, .bWritesInPlace = true};
    const struct {
        const char* pszCase;
        uint32_t dwFileSystem;
        bool bHoles;
        bool bWritable;
        stTransfer stExpected;
    } astCases[] = {
        {"ext4, written, whole", EXT4_SUPER_MAGIC, false, true, InPlace},
        {"ext4, written, with holes", EXT4_SUPER_MAGIC, true, true, Mapped},
        {"ext4, read", EXT4_SUPER_MAGIC, false, false, Mapped},
        {"tmpfs, written, whole", TMPFS_MAGIC, false, true, InPlace},
        {"tmpfs, written, with holes", TMPFS_MAGIC, true, true, Unmapped},
        {"tmpfs, read, with holes", TMPFS_MAGIC, true, false, Unmapped},
        {"xfs, written, whole", XFS_SUPER_MAGIC, false, true, Mapped},
        {"btrfs, written, whole", BTRFS_SUPER_MAGIC, false, true, Mapped},
        // A reader's mapping would keep the pages of the lower layer once a writer has the file copied up.
        {"overlay, read", OVERLAYFS_SUPER_MAGIC, false, false, Unmapped},
        {"overlay, written, whole", OVERLAYFS_SUPER_MAGIC, false, true, Mapped},
        // Another machine's writes do not reach the pages mapped here.
        {"nfs, written, whole", NFS_SUPER_MAGIC, false, true, Unmapped},
        {"nfs, read", NFS_SUPER_MAGIC, false, false, Unmapped},
        {"an unknown file system, written, whole", UnknownFileSystem, false, true, Unmapped},
    };
    for (const auto& [pszCase, dwFileSystem, bHoles, bWritable, stExpected] : astCases) {
        const stTransfer stChosen = stChooseTransfer(dwFileSystem, bHoles, bWritable);
        EXPECT_EQ(stChosen.bMapped, stExpected.bMapped) << pszCase;
        EXPECT_EQ(stChosen.bWritesInPlace, stExpected.bWritesInPlace) << pszCase;
    }
}

}  // namespace
