#pragma once
// A button that opens a web address (a store or social page) through the system's opener.
#include <string>

#include "engine/core/Component.h"

class OpenLink : public engine::Component {
 public:
  std::string Url;  // the button's address; empty: the button does nothing

  void Open(const std::string& url);
  void Awake() override;
};
