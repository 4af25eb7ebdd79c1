// The login dialog's fields that the online jobs 28 and 29 read and write.
#pragma once

#include <string>

struct OnlineLogin {
  std::u16string m_strPhone;   // edit 1109
  std::u16string m_strCode;    // edit 1110
  int m_nLoginResult = 0;      // job 29: 1 registered, 0 not
};
