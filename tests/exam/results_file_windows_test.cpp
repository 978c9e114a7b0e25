// The results file on Windows: how the system answers paths the tests every system runs use.
#include <system_error>

#include "exam/results_file_testing.h"

namespace results_file_testing {

// Windows calls a path through a plain file missing, and a folder a file it may not open.
const std::errc kPathThroughAPlainFile = std::errc::no_such_file_or_directory;
const std::errc kFolderOpenedAsAFile = std::errc::permission_denied;

}  // namespace results_file_testing
