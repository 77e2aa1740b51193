# Members of the module's two resource archives, one line per member: "<member name>=<file>".
# Adding an asset is one line here; the build packs both archives into the module.

set(YUF_FONT_DIR /usr/share/fonts/truetype/liberation2)

# Bitmaps, the factory program "initPreset" and bank "defaultBank".
set(YUF_RESOURCE_ARCHIVE_MEMBERS
  "initPreset=${YUF_FACTORY_PRESET_DIR}/initPreset.fxp"
  "defaultBank=${YUF_FACTORY_PRESET_DIR}/defaultBank.fxb"
)

# The two faces of the editors' font (metric-compatible with the faces the editors were laid out for).
set(YUF_FONT_ARCHIVE_MEMBERS
  "arial.ttf=${YUF_FONT_DIR}/LiberationSans-Regular.ttf"
  "arialbd.ttf=${YUF_FONT_DIR}/LiberationSans-Bold.ttf"
)
