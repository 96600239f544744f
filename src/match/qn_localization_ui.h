#pragma once
// qn_LocalizationUI: the text lookup settings a screen keeps on a widget. The client carries them
// as data only; it has no behaviour of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/component.h"

namespace fpsclient {

class qn_LocalizationUI : public engine::Component {
 public:
  enum class UIType { Text = 0, DropDown = 1 };

  std::string StringID;
  std::vector<std::string> StringIDs;
  std::string ExtraString;
  UIType m_UIType = UIType::Text;
  std::int32_t StringCase = 0;
  bool Plural = false;
  bool Extra = false;
  bool FormatedText = false;
  bool ManuallyAssignId = false;
  std::int32_t _arrayID = 0;
};

}  // namespace fpsclient
