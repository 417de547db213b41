// The texts of the search are read only within themselves: a location from an answer, host
// and port from a location, the friendly name from a description.
#include <gtest/gtest.h>

#include <string>

#include "network_printer_table.h"
#include "network_reply_text.h"

namespace {

// Each reply goes to NetworkReplyLocation, and the copied text is checked only when it reports
// success. The value follows the exact-case "LOCATION:" header with its leading part up to the
// address skipped. It ends at a blank, at the line end or at the end of the reply, so a cut-off
// reply still yields its tail and a bare header yields an empty location.
TEST(NetworkReplyText, LocationStartsAtTheAddressAndEndsAtABlankOrLineEnd) {
  struct Case {
    const char* reply;
    bool found;
    const char* location;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nLOCATION: http://127.9.8.7:8080/Printer.xml\r\nST: x\r\n\r\n", true, "127.9.8.7:8080/Printer.xml"},
      {"HTTP/1.1 200 OK\r\nLOCATION:http://10.1.2.3:80/Printer.xml tail\r\n", true, "10.1.2.3:80/Printer.xml"},
      // Letters are skipped too: a host name loses its leading letters.
      {"HTTP/1.1 200 OK\r\nLOCATION: http://host.example:80/Printer.xml\r\n", true, ".example:80/Printer.xml"},
      {"HTTP/1.1 200 OK\r\nLOCATION: http://10.0.0.1:1/P", true, "10.0.0.1:1/P"},
      {"HTTP/1.1 200 OK\r\nLOCATION:", true, ""},
      {"HTTP/1.1 200 OK\r\nLocation: http://127.9.8.7:8080/Printer.xml\r\n", false, ""},
      {"HTTP/1.1 200 OK\r\n\r\n", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // Seeded with a marker so that a found case must overwrite it; when nothing is found only the
    // returned false is checked, not what the string holds.
    std::string location = "unchanged";
    EXPECT_EQ(NetworkReplyLocation(c.reply, &location), c.found);
    if (c.found) {
      EXPECT_EQ(location, c.location);
    }
  }
}

// A split needs a colon before a slash. The host is the text before the colon and the port the
// text between it and the slash, which may be empty. A colon only after the slash, or no slash at
// all, gives false.
TEST(NetworkReplyText, LocationWithoutColonOrSlashHasNoHostAndPort) {
  struct Case {
    const char* location;
    bool split;
    const char* host;
    const char* port;
  };
  const Case cases[] = {
      {"127.9.8.7:8080/Printer.xml", true, "127.9.8.7", "8080"},
      {"127.9.8.7:/Printer.xml", true, "127.9.8.7", ""},
      {"127.9.8.7/Printer:xml", false, "", ""},
      {"127.9.8.7:8080", false, "", ""},
      {"127.9.8.7", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    std::string host, port;
    EXPECT_EQ(NetworkLocationSplit(c.location, &host, &port), c.split);
    // Host and port are compared only on success; after a false split their contents are left
    // unchecked.
    if (c.split) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}

// The name is the text after the exact-case "<friendlyName>" tag up to the next "<". It counts
// only if it starts with the maker passed in, case kept. A missing closing tag or a cut-off
// opening tag gives false.
TEST(NetworkReplyText, FriendlyNameMustBeginWithTheMakerAndEndAtTheNextTag) {
  struct Case {
    const char* description;
    bool found;
    const char* name;
  };
  const Case cases[] = {
      {"<root><friendlyName>Veltrane RZ T300</friendlyName></root>", true, "Veltrane RZ T300"},
      {"<friendlyName>Othermaker RZ T300</friendlyName>", false, ""},
      {"<friendlyName>veltrane RZ T300</friendlyName>", false, ""},
      {"<friendlyName>Veltrane RZ T3", false, ""},
      {"<friendlyName", false, ""},
      {"<FriendlyName>Veltrane RZ T300</FriendlyName>", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    std::string name;
    EXPECT_EQ(NetworkDescriptionName(c.description, "Veltrane", &name), c.found);
    if (c.found) {
      EXPECT_EQ(name, c.name);
    }
  }
}

// A refused copy leaves the field as it was: after the 32-character text fails, the host still
// holds the 31 'a' copied before.
TEST(NetworkPrinterFields, ATextLongerThanItsFieldIsNotCopied) {
  NetworkPrinterEntry entry{};
  const std::string fits(31, 'a');
  const std::string tooLong(32, 'b');
  EXPECT_TRUE(NetworkFieldCopy(entry.host, sizeof entry.host, fits.c_str(), fits.size()));
  EXPECT_EQ(std::string(entry.host), fits);
  EXPECT_FALSE(NetworkFieldCopy(entry.host, sizeof entry.host, tooLong.c_str(), tooLong.size()));
  EXPECT_EQ(std::string(entry.host), fits);
  // The neighbouring port field is still zero from the value-initialised entry, so neither copy
  // wrote past the host field.
  EXPECT_EQ(entry.port[0], '\0');
}

}  // namespace
