// `kelo form`, for the table in subcommand_table.cpp.
#pragma once

#include "subcommand.h"

namespace kelo::cli {

extern const char kFormUsage[];
extern const std::span<const Action> kFormActions;

}  // namespace kelo::cli
