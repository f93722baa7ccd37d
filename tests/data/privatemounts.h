#pragma once

#include <QString>

// Tests that need mounts (a read-only folder, a tiny file system) run their test function again
// in a child process with a mount namespace of its own (`unshare -m`), so that every mount is
// private to that child and goes away with it, whatever happens to the test.
namespace PrivateMounts {

// True in the child.
bool InChild();

// In the test process: runs the current test function and data row again in the child, with
// `folder` (made by the caller, who also removes it) handed over, and checks the child's
// result; a child that skips makes the caller skip.
void RunInChild(const QString &folder);

// In the child: the folder the test process handed over.
QString Folder();

// In the child. Each returns an empty text or the reason the mount failed.
QString BindReadOnly(const QString &path);                          // the folder, read-only
QString BindFile(const QString &source, const QString &target);     // a file over a file
QString MountTmpfs(const QString &path, const QString &sizeOption); // e.g. "size=64k"

} // namespace PrivateMounts

// For use in a test function: hands the rest of the function to the child.
#define RUN_WITH_PRIVATE_MOUNTS(folder)                                                            \
    do {                                                                                           \
        if (!PrivateMounts::InChild()) {                                                           \
            PrivateMounts::RunInChild(folder);                                                     \
            return;                                                                                \
        }                                                                                          \
    } while (false)
