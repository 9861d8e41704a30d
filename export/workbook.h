#pragma once
// The teacher's workbook (XLSX, by libxlsxwriter): a sheet per market area with the results of
// every store after every computation, the decisions of every period, and a chart of each
// store's net worth over the periods; and a sheet ranking each area's stores by net worth.

#include <filesystem>
#include <string>
#include <vector>

#include "export/journal_export.h"

namespace blax {

// False, with `error` saying why, when the file cannot be written.
bool writeWorkbook(const std::filesystem::path& file, const std::vector<AreaExport>& areas,
                   std::string& error);

}  // namespace blax
