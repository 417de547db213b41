// Reading the texts of the search: the LOCATION of a search answer, the host and port of a
// location, the friendly name of a description. Every text is NUL-terminated and read only
// up to its terminator.
#pragma once

#include <string>

// The location value of an answer ("LOCATION", exact case): from the first character after
// the name that is not a blank, slash, colon or letter, up to a blank, CR, LF or the end;
// false without the header.
bool NetworkReplyLocation(const char* reply, std::string* location);

// The host (before the first colon) and port (from there to the next slash) of a location;
// false when the colon or the slash is missing.
bool NetworkLocationSplit(const std::string& location, std::string* host, std::string* port);

// The friendly name of a description when it begins with `maker`: the text after the ">"
// that follows "friendlyName", up to the next "<"; false otherwise or without that "<".
bool NetworkDescriptionName(const char* description, const char* maker, std::string* name);
