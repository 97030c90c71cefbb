"""Glyph sets of typical slides, shared by the subsetter's peer test and its
benchmark: the characters a slide draws, mapped to glyph ids through the
source font's own character map."""

from __future__ import annotations

LATIN = (
    "Quarterly Results Overview: revenue grew 12% (Q3 2024) versus plan; "
    "next steps - hiring, budget & vendor review. Thank you!"
)
CJK = (
    "季度业绩概览收入同比增长百分之十二市场份额持续扩大我们的团队在本季度完成了三个关键项目"
    "客户满意度显著提升下一步计划包括招聘预算审查以及供应商评估感谢大家的努力与支持"
    "演示文稿中文字体测试你好世界的一是不了人我在有他这为之大来以个中上们到说国和地也子时道出而要于就下得可生自会那后能对着事其里所去行过家十用发天如然作方成者多日都三小军二无同么经法当起与好看学进种将还分此心前面又定见只主没公从"
    + "Q3 2024 KPI: 12%"
)
MATH = "∑∫∂√∞≈≠≤≥±×÷∈∉⊂⊃∪∩∀∃∇αβγδπθλμσφω"

FONTS = {
    "liberation-sans": ("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 0, LATIN),
    "noto-sans-cjk-sc": ("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, CJK),
    "noto-sans-math": ("/usr/share/fonts/truetype/noto/NotoSansMath-Regular.ttf", 0, MATH),
}


def glyph_use(font, text: str) -> dict[int, int]:
    """Glyph id -> code point for every character of `text` the font maps."""
    cmap = font.getBestCmap()
    use = {}
    for ch in dict.fromkeys(text):
        name = cmap.get(ord(ch))
        if name is not None:
            use[font.getGlyphID(name)] = ord(ch)
    return use


def tool_arguments(use: dict[int, int]) -> list[str]:
    return [f"{gid}={code:X}" for gid, code in sorted(use.items())]
