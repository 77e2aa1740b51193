#pragma once
// Deleting a folder tree, shared by the deletion operations that stop at the first failure and
// those that carry on past it.

enum class CoreTreeDeletion
{
    StopAtFirstFailure,
    ContinuePastFailures,
};

// Deletes every entry of the folder, descending into sub-folders, then the folder itself; true
// when the folder is gone. Links are removed, never followed: a folder path that is a link
// loses only the link. Null and empty paths are refused.
bool CoreDeleteFolderTree(const char* folderPath, CoreTreeDeletion mode);
