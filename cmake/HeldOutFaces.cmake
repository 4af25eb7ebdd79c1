# Faces that no model is trained on: every recogniser is measured on them.
# Whole families stay out (bold and italic with the regular), and so do near
# copies of them under other names (same outlines, renamed).
#
# Tests and benchmarks get the lists as compile definitions
# (vellox_held_out_faces(<target>): VELLOX_HELD_OUT_CJK_FACES and
# VELLOX_HELD_OUT_LATIN_FACES, each a "|"-joined list of font files).

set(VELLOX_HELD_OUT_CJK_FACES
  /usr/share/fonts/truetype/lxgw-wenkai/LXGWWenKai-Regular.ttf   # Kai
  /usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf          # Song
  /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf       # Hei
  /usr/share/fonts/truetype/smiley-sans/SmileySans-Oblique.ttf)   # condensed Hei

set(VELLOX_HELD_OUT_LATIN_FACES
  /usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreadventor-regular.otf # geometric sans
  /usr/share/fonts/opentype/urw-base35/URWBookman-Light.otf                  # Bookman
  /usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf                    # humanist sans
  /usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf      # narrow grotesque
  /usr/share/fonts/opentype/roboto/slab/RobotoSlab-Regular.otf               # slab serif
  /usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf)             # old-style serif

# File-name patterns that training never reads: the held-out families and
# their near copies (WenQuanYi Micro Hei is Droid Sans Fallback; URW Gothic is
# Adventor's design; TeX Gyre Bonum is Bookman's).
set(VELLOX_HELD_OUT_PATTERNS
  LXGWWenKai gbsn00lp DroidSansFallback wqy-microhei SmileySans
  texgyreadventor URWGothic URWBookman texgyrebonum Carlito RobotoCondensed
  RobotoSlab EBGaramond)

function(vellox_held_out_faces target)
  string(REPLACE ";" "|" cjk "${VELLOX_HELD_OUT_CJK_FACES}")
  string(REPLACE ";" "|" latin "${VELLOX_HELD_OUT_LATIN_FACES}")
  target_compile_definitions(${target} PRIVATE
    "VELLOX_HELD_OUT_CJK_FACES=\"${cjk}\""
    "VELLOX_HELD_OUT_LATIN_FACES=\"${latin}\"")
endfunction()
