#pragma once

#include <string_view>

namespace kelpalog {

// The --report page's template (report_template.html), as the build embedded it.
std::string_view ReportTemplate();

}  // namespace kelpalog
