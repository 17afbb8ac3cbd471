#include "window/window1.h"

bool Window1::Label2_MouseDown(rt::Object*, rt::Object*, int32_t, int32_t) { return false; }
bool Window1::Label3_MouseDown(rt::Object*, rt::Object*, int32_t, int32_t) { return false; }
bool Window1::Label4_MouseDown(rt::Object*, rt::Object*, int32_t, int32_t) { return false; }
void Window1::PushButton1_Action(rt::Object*, rt::Object*) {}
void Window1::PushButton2_Action(rt::Object*, rt::Object*) {}
void Window1::PushButton3_Action(rt::Object*, rt::Object*) {}
void Window1::RadioButton1_Action(rt::Object*, rt::Object*) {}
void Window1::Event_Open(rt::Object*) {}
