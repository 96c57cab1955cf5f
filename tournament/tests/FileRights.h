#pragma once
// Tests of read-only files must hold when the suite runs as root, whose rights
// override file modes. This drops that override for the test process and every
// program it starts.

namespace zolva::testing {

// Returns false when the rights could not be dropped (the test should then skip).
bool DropFileOverrideRights();

// Whether a file mode now keeps this process out: chmod alone is then enough.
bool FileModesBind();

}  // namespace zolva::testing
