// Reading a product back in the tests: its table rows and fields, its label's keyword values,
// the label with its creation time masked, and both read by third-party readers.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// The label with the value of PRODUCT_CREATION_TIME replaced by "<masked>".
std::string MaskCreationTime(const std::string &label);

// The products a run left in dir: each table and label by name, the label's creation time
// masked.
std::map<std::string, std::string> Products(const std::filesystem::path &dir);
// The number of table rows of the one product a run left in dir (0 without one).
size_t ProductRows(const std::filesystem::path &dir);

// The rows of a table (split at CR LF; the text must end with CR LF).
std::vector<std::string> TableRows(const std::string &table);

// The fields of a row: split at commas outside double quotes, quotes kept.
std::vector<std::string> RowFields(const std::string &row);

// The values of every label line "<keyword> = <value>" whose keyword (blanks trimmed) is
// keyword, in order, comments and the line end removed.
std::vector<std::string> LabelValues(const std::string &label, const std::string &keyword);

// Reads the product <dir>/<base>.LBL and <base>.CSV with the third-party readers of
// third_party_check.py (the PVL parser @cumulus/pvl, installed into the build tree by the test
// engine_pvl_install, and Python's csv module): "" when the label parses and agrees with the
// table, else what the check printed. The check's output is kept in scratch.
std::string ThirdPartyCheck(const std::filesystem::path &dir, const std::string &base,
                            const std::filesystem::path &scratch);

}  // namespace e2e
