#pragma once
// Marks a function the module exports; the build hides everything else, and the module's
// version script lists exactly the exported names.
#define YUF_EXPORT __attribute__((visibility("default")))
