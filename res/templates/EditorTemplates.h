#pragma once

// The six pages of the contact editor, in the sheet's order.

#include "res/templates/Page1Template.h"
#include "res/templates/Page2Template.h"
#include "res/templates/Page2ATemplate.h"
#include "res/templates/Page3ATemplate.h"
#include "res/templates/Page4Template.h"
#include "res/templates/Page5Template.h"
