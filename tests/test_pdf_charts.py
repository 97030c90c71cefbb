"""Charts in the PDF export, drawn from the cached values of their chart
parts: the text they show (titles, axis labels, categories, data labels) is
real text a PDF reader finds, each chart type draws in place of the grey
placeholder box, and damaged or unsupported charts degrade with a warning
instead of failing."""

from __future__ import annotations

import io
import re
import shutil
import subprocess
import tempfile
import warnings
import zipfile
from pathlib import Path

import pytest

import deckforge

pptx = pytest.importorskip("pptx")
from pptx.chart.data import BubbleChartData, CategoryChartData, XyChartData  # noqa: E402
from pptx.enum.chart import XL_CHART_TYPE, XL_LEGEND_POSITION  # noqa: E402
from pptx.util import Inches  # noqa: E402

if shutil.which("pdftotext") is None:
    pytest.skip("pdftotext (poppler-utils) is not installed", allow_module_level=True)

GREY_BOX = b"0.85 0.85 0.85 rg"
REGIONS = ("North", "South", "East", "West")


def category_data(series: int = 2, categories=REGIONS) -> CategoryChartData:
    data = CategoryChartData()
    data.categories = list(categories)
    values = [(12, 25, 37, 18, 21), (20, 14, 9, 30, 16)]
    for i in range(series):
        data.add_series(f"Series {'AB'[i]}", values[i][: len(categories)])
    return data


def xy_data() -> XyChartData:
    data = XyChartData()
    trial = data.add_series("Trial")
    for x, y in [(1, 2.5), (2, 3.1), (3.5, 5.2), (7, 8.8)]:
        trial.add_data_point(x, y)
    return data


def bubble_data() -> BubbleChartData:
    data = BubbleChartData()
    products = data.add_series("Products")
    for x, y, size in [(1, 10, 4), (3, 25, 9), (5, 15, 2)]:
        products.add_data_point(x, y, size)
    return data


def chart_deck(kind, data, title: str, *, labels: bool = False) -> bytes:
    deck = pptx.Presentation()
    slide = deck.slides.add_slide(deck.slide_layouts[6])
    chart = slide.shapes.add_chart(kind, Inches(0.5), Inches(0.5), Inches(9), Inches(6.5), data).chart
    chart.has_title = True
    chart.chart_title.text_frame.text = title
    chart.has_legend = True
    chart.legend.position = XL_LEGEND_POSITION.BOTTOM
    chart.legend.include_in_layout = False
    if labels:
        chart.plots[0].has_data_labels = True
        chart.plots[0].data_labels.show_value = True
    out = io.BytesIO()
    deck.save(out)
    return out.getvalue()


def edit_chart(data: bytes, edit) -> bytes:
    """The deck with its chart part's XML passed through `edit`."""
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for item in source.infolist():
            content = source.read(item.filename)
            if re.fullmatch(r"ppt/charts/chart\d+\.xml", item.filename):
                content = edit(content.decode("utf-8")).encode("utf-8")
            target.writestr(item, content)
    return out.getvalue()


def export(data: bytes) -> tuple[bytes, list[str]]:
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        pdf = deckforge.open_bytes(data).to_pdf()
    return pdf, [str(w.message) for w in caught]


def page_text(pdf: bytes, *, layout: bool = True) -> str:
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder) / "deck.pdf"
        path.write_bytes(pdf)
        mode = ["-layout"] if layout else []
        return subprocess.run(["pdftotext", *mode, str(path), "-"], capture_output=True, text=True,
                              check=True).stdout


CHART_TYPES = [
    (XL_CHART_TYPE.COLUMN_CLUSTERED, category_data, REGIONS),
    (XL_CHART_TYPE.COLUMN_STACKED_100, category_data, REGIONS + ("100%",)),
    (XL_CHART_TYPE.BAR_STACKED, category_data, REGIONS),
    (XL_CHART_TYPE.LINE_MARKERS, category_data, REGIONS),
    (XL_CHART_TYPE.PIE, lambda: category_data(1), REGIONS),
    (XL_CHART_TYPE.DOUGHNUT, category_data, REGIONS),
    (XL_CHART_TYPE.AREA_STACKED, category_data, REGIONS),
    (XL_CHART_TYPE.XY_SCATTER_LINES, xy_data, ("Trial",)),
    (XL_CHART_TYPE.RADAR_MARKERS, lambda: category_data(2, REGIONS + ("Central",)), REGIONS + ("Central",)),
    (XL_CHART_TYPE.BUBBLE, bubble_data, ("Products",)),
]


@pytest.mark.parametrize("kind, make_data, shown", CHART_TYPES, ids=lambda v: getattr(v, "name", None))
def test_each_chart_type_is_drawn_with_its_text(kind, make_data, shown):
    pdf, messages = export(chart_deck(kind, make_data(), "Quarterly Results"))
    text = page_text(pdf)
    assert "Quarterly Results" in text
    for word in shown:
        assert word in text
    assert GREY_BOX not in pdf
    assert not [m for m in messages if "chart" in m]


def test_column_chart_shows_axis_ticks_category_names_and_data_labels():
    deck = chart_deck(XL_CHART_TYPE.COLUMN_CLUSTERED, category_data(), "Sales", labels=True)
    text = page_text(export(deck)[0])
    # Values up to 37 give an automatic axis from 0 to 40 in steps of 5.
    ticks = re.findall(r"^\s*(\d+)\s*$", text, re.MULTILINE)
    assert {"0", "5", "20", "35", "40"} <= set(ticks) | set(text.split())
    assert "45" not in text.split()
    for value in ("12", "25", "37", "18", "30"):
        assert value in text.split()
    for name in REGIONS + ("Series A", "Series B"):
        assert name in text


def test_axis_titles_and_a_number_format_from_the_chart_part():
    def edit(xml: str) -> str:
        title = ('<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>{}</a:t></a:r></a:p></c:rich></c:tx>'
                 '<c:overlay val="0"/></c:title>')
        xml = re.sub(r'(<c:valAx>.*?)<c:numFmt [^>]*/>', r"\1", xml, count=1, flags=re.S)
        xml = xml.replace('<c:axPos val="b"/>', '<c:axPos val="b"/>' + title.format("Region of sale"), 1)
        return xml.replace('<c:axPos val="l"/>', '<c:axPos val="l"/>' + title.format("Revenue share") +
                           '<c:numFmt formatCode="0.0%" sourceLinked="0"/>', 1)

    deck = edit_chart(chart_deck(XL_CHART_TYPE.COLUMN_STACKED_100, category_data(), "Mix"), edit)
    pdf = export(deck)[0]
    text = page_text(pdf)
    assert "Region of sale" in text
    # The value axis's title runs up the page, beside its tick labels.
    assert "Revenue share" in page_text(pdf, layout=False)
    assert "100.0%" in text.split() and "50.0%" in text.split()


def test_pie_shows_percentages_and_its_categories():
    deck = chart_deck(XL_CHART_TYPE.PIE, category_data(1), "Share")

    def percent_labels(xml: str) -> str:
        labels = ('<c:dLbls><c:numFmt formatCode="0%" sourceLinked="0"/><c:showLegendKey val="0"/>'
                  '<c:showVal val="0"/><c:showCatName val="1"/><c:showSerName val="0"/>'
                  '<c:showPercent val="1"/></c:dLbls>')
        return xml.replace("</c:ser>", "</c:ser>" + labels, 1)

    text = page_text(export(edit_chart(deck, percent_labels))[0])
    # 12 of 92 is 13 %, 37 of 92 is 40 %.
    assert "North, 13%" in text
    assert "East, 40%" in text


@pytest.mark.parametrize("plot, tag", [("stockChart", "chart-stock"), ("surfaceChart", "chart-surface"),
                                       ("ofPieChart", "chart-ofPie")])
def test_chart_types_not_drawn_keep_the_box_and_say_which(plot, tag):
    deck = edit_chart(chart_deck(XL_CHART_TYPE.LINE, category_data(), "Kept"),
                      lambda xml: xml.replace("c:lineChart>", f"c:{plot}>"))
    pdf, messages = export(deck)
    assert GREY_BOX in pdf
    assert any(tag in m for m in messages)


def test_3d_chart_is_drawn_flat_with_one_warning():
    deck = edit_chart(chart_deck(XL_CHART_TYPE.COLUMN_CLUSTERED, category_data(), "Depth"),
                      lambda xml: xml.replace("c:barChart>", "c:bar3DChart>"))
    pdf, messages = export(deck)
    assert GREY_BOX not in pdf
    assert "Depth" in page_text(pdf)
    assert [m for m in messages if "chart-3d" in m]


@pytest.mark.parametrize("edit, warned", [
    pytest.param(lambda xml: xml.replace("<c:v>25</c:v>", "<c:v>not a number</c:v>"), True, id="bad-number"),
    pytest.param(lambda xml: xml.replace("<c:v>25</c:v>", "<c:v>1e999</c:v>"), True, id="overflow"),
    pytest.param(lambda xml: xml.replace('<c:ptCount val="4"/>', '<c:ptCount val="1000000000"/>'), True,
                 id="huge-count"),
    pytest.param(lambda xml: xml.replace("<c:scaling/>", '<c:scaling><c:max val="1"/><c:min val="5"/></c:scaling>')
                 .replace("</c:valAx>", '<c:majorUnit val="0.0000001"/></c:valAx>'), True, id="inverted-scale"),
    pytest.param(lambda xml: xml.replace("<c:v>25</c:v>", "<c:v>0</c:v>")
                 .replace("<c:scaling/>", '<c:scaling><c:logBase val="10"/></c:scaling>'), True, id="log-axis-zero"),
    pytest.param(lambda xml: re.sub(r'<c:pt idx="2">.*?</c:pt>', "", xml), False, id="short-cache"),
])
def test_damaged_data_is_drawn_in_part_with_one_warning(edit, warned):
    deck = chart_deck(XL_CHART_TYPE.COLUMN_CLUSTERED, category_data(), "Damaged")
    pdf, messages = export(edit_chart(deck, edit))
    assert GREY_BOX not in pdf
    assert "Damaged" in page_text(pdf)
    assert [m for m in messages if "chart" in m] == (
        ["deckforge PDF export: chart-data: chart data or axis settings that cannot be drawn as given: "
         "drawn in part or adjusted"] if warned else [])


def test_same_chart_gives_the_same_bytes():
    deck = chart_deck(XL_CHART_TYPE.LINE_MARKERS, category_data(), "Stable", labels=True)
    assert export(deck)[0] == export(deck)[0]
