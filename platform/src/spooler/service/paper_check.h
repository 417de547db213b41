// The spooler's question to a printer's interface driver before it sends a job to a printer
// with PRINTER_ATTRIBUTE_ENABLE_DEVQ: can the job print with the paper loaded
// (DevQueryPrintEx with the job's settings record)?
#pragma once

#include <string>

#include "spooler/job_record.h"

namespace kelo::platform {

// False with the driver's message when the driver says the job cannot print. A driver
// without DevQueryPrintEx, or one that cannot be loaded, lets every job print (the second
// is told to the debugger output).
bool PaperCheckPasses(const std::u16string& printer, const JobRecord& job, std::u16string& message);

}  // namespace kelo::platform
