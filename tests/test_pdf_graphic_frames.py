"""Graphic frames that are not charts or tables, as the exported PDF shows
them: SmartArt drawn from its drawing part (or its node texts listed when it
has none), OLE objects as their preview picture, and anything else as a box
with a warning."""

from __future__ import annotations

import shutil
import subprocess
import tempfile
import warnings
from pathlib import Path

import pytest

import deckforge
from pptx_builder import (
    NS_A,
    NS_DGM,
    URI_DIAGRAM,
    SlideDef,
    build_zip,
    deck_parts,
    diagram_data_xml,
    graphic_frame,
    png_bytes,
)

if shutil.which("pdftotext") is None:
    pytest.skip("pdftotext (poppler-utils) is not installed", allow_module_level=True)

NS_DSP = "http://schemas.microsoft.com/office/drawing/2008/diagram"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
FRAME = (914400, 914400, 6096000, 3048000)
PLAN = [("Research", []), ("Build", []), ("Ship", [])]


def drawing_xml(texts: list[str]) -> str:
    """A diagram drawing part: one filled rectangle per text, left to right,
    each with its text frame (dsp:txXfrm) inset from the shape."""
    shapes = []
    for i, text in enumerate(texts):
        x = 100000 + i * 2000000
        shapes.append(
            f'<dsp:sp modelId="{{{i}}}"><dsp:nvSpPr><dsp:cNvPr id="0" name=""/><dsp:cNvSpPr/></dsp:nvSpPr>'
            f'<dsp:spPr><a:xfrm><a:off x="{x}" y="500000"/><a:ext cx="1800000" cy="1000000"/></a:xfrm>'
            '<a:prstGeom prst="roundRect"><a:avLst/></a:prstGeom>'
            '<a:solidFill><a:srgbClr val="4472C4"/></a:solidFill></dsp:spPr>'
            '<dsp:txBody><a:bodyPr anchor="ctr"/><a:p><a:pPr algn="ctr"/>'
            f'<a:r><a:rPr lang="en-US" sz="1800"><a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill>'
            f'<a:latin typeface="Liberation Sans"/></a:rPr><a:t>{text}</a:t></a:r></a:p></dsp:txBody>'
            f'<dsp:txXfrm><a:off x="{x + 50000}" y="550000"/><a:ext cx="1700000" cy="900000"/></dsp:txXfrm></dsp:sp>'
        )
    return (
        f'<dsp:drawing xmlns:dsp="{NS_DSP}" xmlns:a="{NS_A}"><dsp:spTree><dsp:nvGrpSpPr>'
        '<dsp:cNvPr id="0" name=""/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>'
        + "".join(shapes)
        + "</dsp:spTree></dsp:drawing>"
    )


def smartart_deck(*, with_drawing: bool) -> bytes:
    rels = [("rId10", REL + "diagramData", "../diagrams/data1.xml")]
    data = diagram_data_xml(PLAN)
    if with_drawing:
        rels.append(("rId14", "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
                     "../diagrams/drawing1.xml"))
        ext = (f'<dgm:extLst><a:ext xmlns:a="{NS_A}" uri="http://schemas.microsoft.com/office/drawing/2008/diagram">'
               f'<dsp:dataModelExt xmlns:dsp="{NS_DSP}" relId="rId14" minVer="http://schemas.openxmlformats.org/'
               'drawingml/2006/diagram"/></a:ext></dgm:extLst>')
        data = data.replace("</dgm:dataModel>", ext + "</dgm:dataModel>")
    frame = graphic_frame(URI_DIAGRAM, FRAME, data=f'<dgm:relIds xmlns:dgm="{NS_DGM}" r:dm="rId10" r:lo="rIdLo" '
                          'r:qs="rIdQs" r:cs="rIdCs"/>')
    parts = deck_parts([SlideDef(shapes=(frame,), rels=rels)])
    parts["ppt/diagrams/data1.xml"] = data
    if with_drawing:
        parts["ppt/diagrams/drawing1.xml"] = drawing_xml([name for name, _ in PLAN])
    return build_zip(parts)


def ole_deck() -> bytes:
    preview = (
        '<p:pic><p:nvPicPr><p:cNvPr id="7" name="Worksheet"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>'
        '<p:blipFill><a:blip r:embed="rId21"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>'
        '<p:spPr><a:xfrm><a:off x="914400" y="914400"/><a:ext cx="3048000" cy="1524000"/></a:xfrm>'
        '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>'
    )
    ole = (
        '<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">'
        '<mc:Choice xmlns:v="urn:schemas-microsoft-com:vml" Requires="v">'
        '<p:oleObj spid="_x0000_s1026" name="Worksheet" r:id="rId20" imgW="1" imgH="1" progId="Excel.Sheet.12">'
        "<p:embed/></p:oleObj></mc:Choice><mc:Fallback>"
        '<p:oleObj name="Worksheet" r:id="rId20" imgW="1" imgH="1" progId="Excel.Sheet.12"><p:embed/>'
        f"{preview}</p:oleObj></mc:Fallback></mc:AlternateContent>"
    )
    frame = graphic_frame("http://schemas.openxmlformats.org/presentationml/2006/ole",
                          (914400, 914400, 3048000, 1524000), data=ole)
    rels = [("rId20", REL + "package", "../embeddings/Microsoft_Excel_Worksheet.xlsx"),
            ("rId21", REL + "image", "../media/preview.png")]
    parts = deck_parts([SlideDef(shapes=(frame,), rels=rels)], media={"preview.png": png_bytes(4, 2, (0, 128, 0))})
    parts["ppt/embeddings/Microsoft_Excel_Worksheet.xlsx"] = b"PK\x05\x06" + bytes(18)
    return build_zip(parts)


def export(data: bytes) -> tuple[bytes, list[str]]:
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        pdf = deckforge.open_bytes(data).to_pdf()
    return pdf, [str(w.message) for w in caught]


def page_text(pdf: bytes) -> str:
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder) / "deck.pdf"
        path.write_bytes(pdf)
        return subprocess.run(["pdftotext", "-layout", str(path), "-"], capture_output=True, text=True,
                              check=True).stdout


def test_smartart_is_drawn_from_its_drawing_part():
    pdf, messages = export(smartart_deck(with_drawing=True))
    text = page_text(pdf)
    for name, _ in PLAN:
        assert name in text
    # Left to right, as the drawing lays the nodes out.
    line = next(l for l in text.splitlines() if "Research" in l)
    assert line.index("Research") < line.index("Build") < line.index("Ship")
    assert not [m for m in messages if "smartart" in m or "graphic-frame" in m]
    # The nodes' fill, not the grey placeholder box.
    assert pdf.count(b"0.2667 0.4471 0.7686 rg") == len(PLAN)
    assert b"0.85 0.85 0.85 rg" not in pdf


def test_smartart_without_a_drawing_lists_its_nodes_with_a_warning():
    pdf, messages = export(smartart_deck(with_drawing=False))
    text = page_text(pdf)
    assert [name for name, _ in PLAN if name in text] == [name for name, _ in PLAN]
    assert any("smartart" in m for m in messages)


def test_ole_object_shows_its_preview_picture():
    pdf, messages = export(ole_deck())
    assert b"/Subtype /Image" in pdf
    assert not [m for m in messages if "graphic-frame" in m]


def test_unknown_graphic_frame_is_a_box_with_a_warning():
    frame = graphic_frame("urn:example:unknown", FRAME)
    pdf, messages = export(build_zip(deck_parts([SlideDef(shapes=(frame,))])))
    assert any("graphic-frame" in m for m in messages)
