// The description request to a device that answered the search with a printer's location.
#pragma once

#include <string>

#include "network_search_state.h"

// Fetches the description at `location` (host:port/path) unless a Standard TCP/IP port
// already serves the host; a printer of the maker is stored in the table slot at the found
// count. Every wait ends at the stop event or when the search time is over.
void NetworkDescriptionFetch(const NetworkSearchState& search, const std::string& location);
