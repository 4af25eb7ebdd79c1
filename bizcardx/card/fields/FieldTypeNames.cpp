/*
 * Maps a field type number to its display name through a fixed table, with "unknown" for numbers
 * outside it.
 */
#include "fields/FieldTypeNames.h"

const char* Field_TypeName(int type) {
  static constexpr const char* kNames[17] = {
      "person name", "title", "degree",  "department", "company", "address",
      "postcode",    "mailbox", "phone", "home phone", "fax",     "mobile",
      "e-mail",      "web page", "instant messenger", "number", "other"};
  return type >= 0 && type < 17 ? kNames[type] : "unknown";
}
