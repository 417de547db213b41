/*
 * Parses the search's texts with C string searches. Each function finds a fixed marker and copies
 * what follows into a std::string.
 */
#include "network_reply_text.h"

#include <string.h>

namespace {

bool SkippedBeforeLocation(char c) {
  return c == ' ' || c == '\t' || c == '/' || c == ':' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool NetworkReplyLocation(const char* reply, std::string* location) {
  const char* header = strstr(reply, "LOCATION");
  if (!header) return false;
  const char* value = header + strlen("LOCATION");
  while (*value && SkippedBeforeLocation(*value)) ++value;
  location->assign(value, strcspn(value, " \t\r\n"));
  return true;
}

bool NetworkLocationSplit(const std::string& location, std::string* host, std::string* port) {
  const size_t colon = location.find(':');
  if (colon == std::string::npos) return false;
  const size_t slash = location.find('/', colon + 1);
  if (slash == std::string::npos) return false;
  *host = location.substr(0, colon);
  *port = location.substr(colon + 1, slash - colon - 1);
  return true;
}

// Only the first "friendlyName" is looked at; its name must begin with maker exactly, in case and
// spacing.
bool NetworkDescriptionName(const char* description, const char* maker, std::string* name) {
  const char* field = strstr(description, "friendlyName");
  if (!field) return false;
  const char* open = strchr(field, '>');
  if (!open) return false;
  const char* text = open + 1;
  if (strncmp(text, maker, strlen(maker)) != 0) return false;
  const char* end = strchr(text, '<');
  if (!end) return false;
  name->assign(text, static_cast<size_t>(end - text));
  return true;
}
