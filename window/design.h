// The design records of the main window and its fifteen controls.
#pragma once

#include "runtime/core/string.h"

namespace design {

const rt::String& WindowRecord();
const rt::String& ImageWell1Record();
const rt::String& Label1Record();
const rt::String& Label2Record();
const rt::String& PushButton1Record();
const rt::String& TextArea1Record();
const rt::String& Label3Record();
const rt::String& PushButton2Record();
const rt::String& PushButton3Record();
const rt::String& RadioButton1Record0();  // PNG
const rt::String& RadioButton1Record3();  // BMP
const rt::String& RadioButton1Record1();  // JPG
const rt::String& RadioButton1Record2();  // GIF
const rt::String& Label4Record();
const rt::String& Rectangle1Record();
const rt::String& Label5Record();

// Texts the window shows that other code refers to.
inline constexpr const char* kSupportAddress = "support@pictomere.example";
inline constexpr const char* kWebSiteHost = "www.pictomere.example";

}  // namespace design
