# Faces the character models are trained on: every suitable face the Debian
# packages of scripts/debian-packages.txt install, less the held-out families
# (HeldOutFaces.cmake), which vellox_training_faces() drops by file name.
#
# Chinese faces are pairs "file" "family part" ("-": the file's first face);
# Latin faces are files, with ":i" after an italic one.

set(_cjk /usr/share/fonts/opentype/noto)
set(_ar /usr/share/fonts/truetype/arphic)
set(_cw /usr/share/fonts/truetype/cwtex)
set(VELLOX_TRAINING_CJK_FACES
  ${_cjk}/NotoSansCJK-Regular.ttc "CJK SC"                               # Hei
  ${_cjk}/NotoSansCJK-Bold.ttc "CJK SC"
  ${_cjk}/NotoSerifCJK-Regular.ttc "CJK SC"                              # Song
  ${_cjk}/NotoSerifCJK-Bold.ttc "CJK SC"
  /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc "Zen Hei"                 # Hei
  ${_ar}/uming.ttc "UMing CN"                                            # Ming
  ${_ar}/ukai.ttc "UKai CN"                                              # Kai
  /usr/share/fonts/truetype/arphic-gkai00mp/gkai00mp.ttf -               # Kai (GB)
  /usr/share/fonts/truetype/arphic-bkai00mp/bkai00mp.ttf -               # Kai (Big5)
  /usr/share/fonts/truetype/arphic-bsmi00lp/bsmi00lp.ttf -               # Ming (Big5)
  ${_cw}/cwkai.ttf -                                                     # Kai
  ${_cw}/cwfs.ttf -                                                      # Fangsong
  ${_cw}/cwyen.ttf -                                                     # rounded
  ${_cw}/cwheib.ttf -)                                                   # Hei bold

set(_dj /usr/share/fonts/truetype/dejavu)
set(_lb /usr/share/fonts/truetype/liberation2)
set(_ff /usr/share/fonts/truetype/freefont)
set(_urw /usr/share/fonts/opentype/urw-base35)
set(_noto /usr/share/fonts/truetype/noto)
set(_adf /usr/share/fonts/truetype/adf)
set(VELLOX_TRAINING_LATIN_FACES
  # grotesque
  ${_dj}/DejaVuSans.ttf ${_dj}/DejaVuSans-Bold.ttf
  ${_lb}/LiberationSans-Regular.ttf ${_lb}/LiberationSans-Bold.ttf
  ${_lb}/LiberationSans-Italic.ttf:i ${_lb}/LiberationSans-BoldItalic.ttf:i
  ${_ff}/FreeSans.ttf ${_ff}/FreeSansBold.ttf ${_ff}/FreeSansOblique.ttf:i
  ${_urw}/NimbusSans-Regular.otf ${_urw}/NimbusSans-Bold.otf
  /usr/share/fonts/opentype/inter/Inter-Regular.otf /usr/share/fonts/opentype/inter/Inter-Bold.otf
  ${_adf}/UniversalisADFStd-Regular.otf ${_adf}/UniversalisADFStd-Bold.otf
  # narrow
  ${_dj}/DejaVuSansCondensed.ttf ${_dj}/DejaVuSansCondensed-Bold.ttf
  ${_urw}/NimbusSansNarrow-Regular.otf ${_urw}/NimbusSansNarrow-Bold.otf
  /usr/share/fonts/truetype/open-sans/OpenSans-CondBold.ttf
  # geometric
  /usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf
  /usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf
  /usr/share/fonts/opentype/league-spartan/LeagueSpartan-Regular.otf
  /usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf
  /usr/share/fonts/opentype/jura/Jura-Regular.otf /usr/share/fonts/opentype/jura/Jura-Bold.otf
  /usr/share/fonts/truetype/beteckna/BetecknaGS.ttf /usr/share/fonts/truetype/beteckna/BetecknaGS-Bold.ttf
  # literacy (single-storey a and g)
  /usr/share/fonts/truetype/andika/Andika-Regular.ttf /usr/share/fonts/truetype/andika/Andika-Bold.ttf
  # humanist
  /usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf /usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf
  /usr/share/fonts/truetype/lato/Lato-Regular.ttf /usr/share/fonts/truetype/lato/Lato-Bold.ttf
  /usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf /usr/share/fonts/opentype/cantarell/Cantarell-Bold.otf
  /usr/share/fonts/opentype/cabin/Cabin-Regular.otf /usr/share/fonts/opentype/cabin/Cabin-Bold.otf
  ${_noto}/NotoSans-Regular.ttf ${_noto}/NotoSans-Bold.ttf ${_noto}/NotoSans-Italic.ttf:i
  /usr/share/fonts/opentype/linux-libertine/LinBiolinum_R.otf
  /usr/share/fonts/opentype/linux-libertine/LinBiolinum_RB.otf
  ${_adf}/GilliusADF-Regular.otf ${_adf}/GilliusADF-Bold.otf
  ${_adf}/LibrisADFStd-Regular.otf ${_adf}/LibrisADFStd-Bold.otf
  # old-style serif
  /usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf
  /usr/share/fonts/opentype/linux-libertine/LinLibertine_RB.otf
  /usr/share/fonts/opentype/linux-libertine/LinLibertine_RI.otf:i
  /usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf /usr/share/fonts/truetype/gentiumplus/GentiumPlus-Bold.ttf
  ${_urw}/P052-Roman.otf ${_urw}/P052-Bold.otf
  # (small-eyed e, old-style figures drawn by default: Goudy Bookletter)
  /usr/share/fonts/truetype/cardo/Cardo104s.ttf /usr/share/fonts/truetype/cardo/Cardob101.ttf
  /usr/share/fonts/truetype/cardo/Cardoi99.ttf:i
  /usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Regular.otf
  /usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Bold.otf
  /usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Italic.otf:i
  /usr/share/fonts/opentype/sortsmill/GoudyBookletter1911.otf
  ${_adf}/AccanthisADFStd-Regular.otf ${_adf}/AccanthisADFStd-Bold.otf
  ${_adf}/AccanthisADFStd-Italic.otf:i
  # modern and transitional serif
  ${_dj}/DejaVuSerif.ttf ${_dj}/DejaVuSerif-Bold.ttf
  ${_lb}/LiberationSerif-Regular.ttf ${_lb}/LiberationSerif-Bold.ttf
  ${_lb}/LiberationSerif-Italic.ttf:i ${_lb}/LiberationSerif-BoldItalic.ttf:i
  ${_ff}/FreeSerif.ttf ${_ff}/FreeSerifBold.ttf ${_ff}/FreeSerifItalic.ttf:i
  ${_urw}/C059-Roman.otf ${_urw}/C059-Bold.otf
  ${_noto}/NotoSerif-Regular.ttf ${_noto}/NotoSerif-Bold.ttf
  /usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf /usr/share/fonts/truetype/crosextra/Caladea-Bold.ttf
  ${_adf}/BaskervaldADFStd.otf ${_adf}/BaskervaldADFStd-Bold.otf ${_adf}/RomandeADFStd-Regular.otf
  /usr/share/fonts/truetype/fonts-century-catalogue/Century-Catalogue.ttf
  /usr/share/fonts/truetype/fonts-oldstandard/OldStandard-Regular.ttf
  /usr/share/fonts/truetype/fonts-oldstandard/OldStandard-Bold.ttf
  # slab
  /usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf /usr/share/fonts/truetype/charis/CharisSIL-Bold.ttf
  # monospace
  ${_dj}/DejaVuSansMono.ttf ${_dj}/DejaVuSansMono-Bold.ttf
  ${_lb}/LiberationMono-Regular.ttf ${_lb}/LiberationMono-Bold.ttf ${_lb}/LiberationMono-Italic.ttf:i
  ${_ff}/FreeMono.ttf ${_urw}/NimbusMonoPS-Regular.otf ${_urw}/NimbusMonoPS-Bold.otf
  ${_noto}/NotoSansMono-Regular.ttf ${_noto}/NotoSansMono-Bold.ttf
  /usr/share/fonts/truetype/inconsolata/Inconsolata.otf
  /usr/share/fonts/opentype/ocr-b/OCRB.otf)

# vellox_training_faces(<out> <faces...>): the faces less every file whose
# name holds a held-out pattern. An item that is not a path (a family part,
# "-") stays with the path before it.
function(vellox_training_faces out)
  set(kept)
  set(drop FALSE)
  foreach(item IN LISTS ARGN)
    if(item MATCHES "^/")
      get_filename_component(name "${item}" NAME)
      set(drop FALSE)
      foreach(pattern IN LISTS VELLOX_HELD_OUT_PATTERNS)
        string(FIND "${name}" "${pattern}" at)
        if(at GREATER -1)
          set(drop TRUE)
        endif()
      endforeach()
    endif()
    if(NOT drop)
      list(APPEND kept "${item}")
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# vellox_face_files(<out> <faces...>): the font files of a face list (no
# family parts, no ":i").
function(vellox_face_files out)
  set(files)
  foreach(item IN LISTS ARGN)
    if(item MATCHES "^/")
      string(REGEX REPLACE ":i$" "" file "${item}")
      list(APPEND files "${file}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# The Latin faces the Chinese models draw their ASCII classes from beside the
# Chinese faces' own Latin: a few only. The segmentation search of a Chinese
# line weighs every class alike, and ASCII classes drawn from every Latin
# face match the halves and strokes of hanzi ('张' read "-M"); the Latin
# recogniser, which reads the Latin words of those lines again, learns them
# all.
set(VELLOX_CHINESE_MODEL_LATIN_FACES
  ${_dj}/DejaVuSans.ttf ${_dj}/DejaVuSans-Bold.ttf
  ${_lb}/LiberationSans-Regular.ttf ${_lb}/LiberationSerif-Regular.ttf)

# vellox_card_training_faces(<out>): the Chinese training faces and those
# Latin ones as "file" "family part" pairs, as the card engine's builder
# takes them.
function(vellox_card_training_faces out)
  set(faces ${VELLOX_TRAINING_CJK_FACES})
  foreach(face IN LISTS VELLOX_CHINESE_MODEL_LATIN_FACES)
    list(APPEND faces ${face} -)
  endforeach()
  set(${out} "${faces}" PARENT_SCOPE)
endfunction()

# vellox_glyph_training_files(<out>): the faces of the ID-card builder, which
# draws every class from plain font files: the Hei, Song and Ming faces, the
# Kai faces of GB 2312 and the face of the card's number. Not every Chinese
# training face: the narrow classes share a fixed number of prototypes, and
# with the digits of the Big5, Fangsong and rounded faces among them the
# card's number, set in OCR-B, and the card's orientation test (upright
# against turned readings) lose (measured on the rendered card photos:
# numbers exact on 4 of 6 fronts, a front taken upside down).
function(vellox_glyph_training_files out)
  set(cjk /usr/share/fonts/opentype/noto)
  set(files ${cjk}/NotoSansCJK-Regular.ttc ${cjk}/NotoSerifCJK-Regular.ttc
    /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc /usr/share/fonts/truetype/arphic/uming.ttc
    ${cjk}/NotoSansCJK-Bold.ttc /usr/share/fonts/opentype/ocr-b/OCRB.otf
    /usr/share/fonts/truetype/arphic/ukai.ttc /usr/share/fonts/truetype/arphic-gkai00mp/gkai00mp.ttf)
  vellox_training_faces(files ${files})
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

vellox_training_faces(VELLOX_TRAINING_CJK_FACES ${VELLOX_TRAINING_CJK_FACES})
vellox_training_faces(VELLOX_TRAINING_LATIN_FACES ${VELLOX_TRAINING_LATIN_FACES})
