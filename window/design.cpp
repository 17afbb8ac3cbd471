#include "window/design.h"

#include "window/blob.h"

namespace design {

const rt::String& WindowRecord() {
  static const rt::String record = Blob({
      I("Placement", 0),
      I("Width", 371),
      I("Height", 493),
      I("MinWidth", 64),
      I("MinHeight", 64),
      I("MaxWidth", 32000),
      I("MaxHeight", 32000),
      I("Frame", 0),
      B("Composite", false),
      B("HasBackColor", false),
      C("BackColor", 0xFF, 0xFF, 0xFF),
      S("Title", "Pictomere"),
      B("Visible", true),
      B("FullScreen", false),
      B("MenuBarVisible", true),
      B("CloseButton", true),
      B("Resizeable", false),
      B("LiveResize", false),
      B("MaximizeButton", false),
      B("MinimizeButton", true),
      I("MacProcID", 0),
  });
  return record;
}

}  // namespace design
