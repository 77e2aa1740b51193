# Members of the module's two resource archives, one line per member: "<member name>=<file>".
# Adding an asset is one line here; the build packs both archives into the module.

set(YUF_FONT_DIR /usr/share/fonts/truetype/liberation2)

# Bitmaps (drawn at build time into YUF_ART_DIR), the factory program "initPreset" and bank
# "defaultBank".
set(YUF_RESOURCE_ARCHIVE_MEMBERS
  "Background.png=${YUF_ART_DIR}/Background.png"
  "BigDial.png=${YUF_ART_DIR}/BigDial.png"
  "SmallDial.png=${YUF_ART_DIR}/SmallDial.png"
  "ButtonBar.png=${YUF_ART_DIR}/ButtonBar.png"
  "OutVU_R.png=${YUF_ART_DIR}/OutVU_R.png"
  "OutVU_L.png=${YUF_ART_DIR}/OutVU_L.png"
  "InVU_R.png=${YUF_ART_DIR}/InVU_R.png"
  "InVU_L.png=${YUF_ART_DIR}/InVU_L.png"
  "LED_off.png=${YUF_ART_DIR}/LED_off.png"
  "LED_on.png=${YUF_ART_DIR}/LED_on.png"
  "MemoryButton.png=${YUF_ART_DIR}/MemoryButton.png"
  "MiniDial.png=${YUF_ART_DIR}/MiniDial.png"
  "LinkButton.png=${YUF_ART_DIR}/LinkButton.png"
  "ArrowLeftBig.png=${YUF_ART_DIR}/ArrowLeftBig.png"
  "ArrowRightBig.png=${YUF_ART_DIR}/ArrowRightBig.png"
  "ArrowDownBig.png=${YUF_ART_DIR}/ArrowDownBig.png"
  "TransmitterBack.png=${YUF_ART_DIR}/TransmitterBack.png"
  "KeyrelayBack.png=${YUF_ART_DIR}/KeyrelayBack.png"
  "initPreset=${YUF_FACTORY_PRESET_DIR}/initPreset.fxp"
  "defaultBank=${YUF_FACTORY_PRESET_DIR}/defaultBank.fxb"
)

# The two faces of the editors' font (metric-compatible with the faces the editors were laid out for).
set(YUF_FONT_ARCHIVE_MEMBERS
  "arial.ttf=${YUF_FONT_DIR}/LiberationSans-Regular.ttf"
  "arialbd.ttf=${YUF_FONT_DIR}/LiberationSans-Bold.ttf"
)
