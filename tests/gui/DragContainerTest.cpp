/*
 * Tests how a drag container turns a platform drag payload into items handed out one at a time.
 * first rewinds and next steps on, and each call writes the item's byte length and a type code
 * through its two pointers, giving null after the last item. File payloads give type 0 and text
 * payloads type 1; a payload of neither kind gives -1 and a missing payload gives -2, both with no
 * items. A file path that is a symbolic link is handed out as its resolved target when that target
 * exists.
 */
#include "gui/DragContainer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using Vesk::CDragContainer;

namespace
{
struct TempFolder
{
    TempFolder()
    {
        // The process id in the name keeps concurrent test runs out of each other's folder, and
        // anything left over from an earlier run is removed before the folder is made afresh.
        path = std::filesystem::temp_directory_path() / ("drag-container-" + std::to_string(getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    // The whole tree goes, links included, so each test starts and ends with nothing on disk.
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
    std::filesystem::path path;
};
} // namespace

TEST(DragContainerTest, FilesComeOneByOneAndEndWithNull)
{
    Os::DragPayload payload;
    payload.kind = Os::DragPayload::kFiles;
    // The second path holds one character stored in two bytes, so its reported size is 11 bytes
    // although it shows ten characters.
    payload.files = {"/a/one.wav", "/b/tw\xC3\xB6.wav", "/c/three"};
    // Made with new and released with forget at the end rather than deleted.
    auto* drag = new CDragContainer(&payload);
    // Clearing the payload's list before any item is read shows that the items do not depend on
    // it.
    payload.files.clear(); // the container keeps its own copy
    EXPECT_EQ(drag->getType(), CDragContainer::kFile);
    EXPECT_EQ(drag->getCount(), 3);
    // Both outputs start at values no item produces, so the checks show that first writes both of
    // them.
    int32_t size = -1;
    int32_t type = -9;
    EXPECT_STREQ(drag->first(&size, &type), "/a/one.wav");
    EXPECT_EQ(size, 10);
    EXPECT_EQ(type, 0);
    EXPECT_STREQ(drag->next(&size, &type), "/b/tw\xC3\xB6.wav");
    EXPECT_EQ(size, 11); // bytes, not characters
    EXPECT_STREQ(drag->next(&size, &type), "/c/three");
    // Past the last item, null comes back with size 0, and the type stays that of the container.
    EXPECT_EQ(drag->next(&size, &type), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(type, 0);
    // first starts again from the first item after the list has run out.
    EXPECT_STREQ(drag->first(&size, &type), "/a/one.wav");
    drag->forget();
}

TEST(DragContainerTest, TextIsOneItemHandedOutOncePerFirst)
{
    Os::DragPayload payload;
    payload.kind = Os::DragPayload::kText;
    payload.text = "some text\nwith two lines";
    CDragContainer drag(&payload);
    EXPECT_EQ(drag.getType(), CDragContainer::kText);
    EXPECT_EQ(drag.getCount(), 1);
    int32_t size = 0;
    int32_t type = 0;
    EXPECT_STREQ(drag.first(&size, &type), "some text\nwith two lines");
    // 9 bytes of "some text", 1 for the line break and 14 for "with two lines" make 24.
    EXPECT_EQ(size, 24);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(drag.next(&size, &type), nullptr);
    EXPECT_STREQ(drag.first(&size, &type), "some text\nwith two lines");
}

TEST(DragContainerTest, NeitherKindAndNoDataGiveNoItems)
{
    // A default payload, whose kind is neither files nor text.
    Os::DragPayload other; // neither files nor text
    CDragContainer unknown(&other);
    CDragContainer none(nullptr);
    // Each case pairs a container with the type code it must report, both from getType and through
    // first.
    const std::pair<CDragContainer*, int32_t> cases[] = {{&unknown, -1}, {&none, -2}};
    for (const auto& [drag, expectedType] : cases)
    {
        EXPECT_EQ(drag->getType(), expectedType);
        EXPECT_EQ(drag->getCount(), 0);
        // size starts non-zero so the check shows that first clears it even when there is no item.
        int32_t size = 5;
        int32_t type = 0;
        EXPECT_EQ(drag->first(&size, &type), nullptr);
        EXPECT_EQ(type, expectedType);
        EXPECT_EQ(size, 0);
    }
}

TEST(DragContainerTest, SymbolicLinksStandForTheirTargets)
{
    TempFolder folder;
    std::ofstream(folder.file("Loop.wav")) << "data";
    std::filesystem::create_directories(folder.path / "My.Stuff");
    std::filesystem::create_symlink(folder.file("Loop.wav"), folder.file("Link.wav"));
    // The relative target is resolved from the link's own folder, My.Stuff, so it reaches Link.wav
    // and through that Loop.wav: two links deep.
    std::filesystem::create_symlink("../Link.wav", folder.path / "My.Stuff" / "chain.wav"); // link to a link
    std::filesystem::create_symlink(folder.file("gone.wav"), folder.file("Dangling.wav"));
    // canonical resolves every link in the path, the temporary folder's own included, so the
    // expected text matches what the container resolves.
    const std::string target = std::filesystem::canonical(folder.file("Loop.wav")).string();

    Os::DragPayload payload;
    payload.kind = Os::DragPayload::kFiles;
    payload.files = {folder.file("Link.wav"), (folder.path / "My.Stuff" / "chain.wav").string(),
                     folder.file("Dangling.wav"), folder.file("Loop.wav"), folder.file("missing.wav")};
    CDragContainer drag(&payload);
    int32_t size = 0;
    int32_t type = 0;
    EXPECT_EQ(drag.first(&size, &type), target);
    EXPECT_EQ(size, int32_t(target.size()));
    EXPECT_EQ(drag.next(&size, &type), target);
    // A link whose target is missing is handed out as the link's own path, unresolved.
    EXPECT_EQ(drag.next(&size, &type), folder.file("Dangling.wav")); // a link whose target is gone stays
    // A plain file comes back exactly as given, not made canonical: only links are replaced.
    EXPECT_EQ(drag.next(&size, &type), folder.file("Loop.wav"));
    EXPECT_EQ(drag.next(&size, &type), folder.file("missing.wav"));
}
