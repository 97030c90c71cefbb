"""The charts of the objects corpus, written by python-pptx into decks
assembled by objects_deck.py: chart parts with cached values and their
embedded workbooks, titles, legends in several positions, data labels,
several series and axis number formats (0%, #,##0, dates, decimals).  The
column-line combination, which python-pptx cannot make, is a clustered
column chart whose last series is moved into a line chart on a secondary
value axis."""

from __future__ import annotations

import copy
import datetime
import io
import math
import random
import re
import zipfile

from lxml import etree
from pptx import Presentation
from pptx.chart.data import BubbleChartData, CategoryChartData, XyChartData
from pptx.enum.chart import XL_CHART_TYPE, XL_LABEL_POSITION, XL_LEGEND_POSITION, XL_MARKER_STYLE
from pptx.util import Pt

from .objects_plan import CHART_POINTS

C = "http://schemas.openxmlformats.org/drawingml/2006/chart"
REGIONS = ("North", "South", "East", "West", "Central")
QUARTERS = ("Q1", "Q2", "Q3", "Q4")
PRODUCTS = ("Core", "Cloud", "Services")


def _walk(rng: random.Random, count: int, start: float, step: float) -> list[float]:
    values, value = [], start
    for _ in range(count):
        value = max(step, value + rng.uniform(-step, step * 1.3))
        values.append(round(value, 1))
    return values


def _months(count: int, start: datetime.date = datetime.date(2025, 1, 1)) -> list[datetime.date]:
    return [datetime.date(start.year + (start.month - 1 + k) // 12, (start.month - 1 + k) % 12 + 1, 1)
            for k in range(count)]


def _title(chart, text: str, size: int = 16) -> None:
    chart.has_title = True
    chart.chart_title.text_frame.text = text
    chart.chart_title.text_frame.paragraphs[0].runs[0].font.size = Pt(size)


def _legend(chart, position, in_layout: bool = False) -> None:
    chart.has_legend = True
    chart.legend.position = position
    chart.legend.include_in_layout = in_layout
    chart.legend.font.size = Pt(11)


def _value_format(chart, number_format: str) -> None:
    labels = chart.value_axis.tick_labels
    labels.number_format, labels.number_format_is_linked = number_format, False
    labels.font.size = Pt(11)


def _labels(plot, number_format: str = "", position=None, size: int = 10):
    plot.has_data_labels = True
    labels = plot.data_labels
    if number_format:
        labels.number_format, labels.number_format_is_linked = number_format, False
    if position is not None:
        labels.position = position
    labels.font.size = Pt(size)
    return labels


def _monthly(chart) -> None:
    """A date axis counted in months, as PowerPoint sets it for monthly
    data (python-pptx writes days)."""
    unit = chart._chartSpace.find(f".//{{{C}}}dateAx/{{{C}}}baseTimeUnit")
    if unit is not None:
        unit.set("val", "months")


def _category(rng: random.Random, categories, series: tuple[str, ...], start: float, step: float,
              number_format: str = "#,##0") -> CategoryChartData:
    data = CategoryChartData(number_format=number_format)
    data.categories = categories
    for name in series:
        data.add_series(name, _walk(rng, len(categories), start, step))
    return data


def _combine(chart) -> None:
    """Moves the bar chart's last series into a line chart on a secondary
    axis, as PowerPoint writes a combination chart."""
    space = chart._chartSpace
    plot_area = space.find(f".//{{{C}}}plotArea")
    bar = plot_area.find(f"{{{C}}}barChart")
    series = bar.findall(f"{{{C}}}ser")[-1]
    bar.remove(series)
    line = etree.SubElement(plot_area, f"{{{C}}}lineChart")
    plot_area.remove(line)
    bar.addnext(line)
    etree.SubElement(line, f"{{{C}}}grouping").set("val", "standard")
    etree.SubElement(line, f"{{{C}}}varyColors").set("val", "0")
    line.append(series)
    invert = series.find(f"{{{C}}}invertIfNegative")
    if invert is not None:  # a bar series' own element, not a line series'
        series.remove(invert)
    marker = etree.SubElement(series, f"{{{C}}}marker")
    etree.SubElement(marker, f"{{{C}}}symbol").set("val", "circle")
    etree.SubElement(marker, f"{{{C}}}size").set("val", "7")
    # ser children keep their order: marker goes after tx/spPr, before cat.
    series.remove(marker)
    series.find(f"{{{C}}}cat").addprevious(marker)
    etree.SubElement(series, f"{{{C}}}smooth").set("val", "0")
    etree.SubElement(line, f"{{{C}}}marker").set("val", "1")
    for axis_id in ("50010", "50020"):
        etree.SubElement(line, f"{{{C}}}axId").set("val", axis_id)
    category_axis = copy.deepcopy(plot_area.find(f"{{{C}}}catAx"))
    value_axis = copy.deepcopy(plot_area.find(f"{{{C}}}valAx"))
    category_axis.find(f"{{{C}}}axId").set("val", "50010")
    category_axis.find(f"{{{C}}}crossAx").set("val", "50020")
    category_axis.find(f"{{{C}}}delete").set("val", "1")
    value_axis.find(f"{{{C}}}axId").set("val", "50020")
    value_axis.find(f"{{{C}}}crossAx").set("val", "50010")
    value_axis.find(f"{{{C}}}axPos").set("val", "r")
    gridlines = value_axis.find(f"{{{C}}}majorGridlines")
    if gridlines is not None:
        value_axis.remove(gridlines)
    number_format = value_axis.find(f"{{{C}}}numFmt")
    if number_format is None:
        number_format = etree.Element(f"{{{C}}}numFmt")
        value_axis.find(f"{{{C}}}axPos").addnext(number_format)
    number_format.set("formatCode", "0%")
    number_format.set("sourceLinked", "0")
    crosses = value_axis.find(f"{{{C}}}crosses")
    if crosses is not None:
        crosses.set("val", "max")
    last_axis = plot_area.findall(f"{{{C}}}valAx")[-1]
    last_axis.addnext(category_axis)
    category_axis.addnext(value_axis)


def add_chart(shapes, key: str, box: tuple[int, int, int, int], seed: str) -> None:
    """Adds the chart `key` of objects_plan.CHART_TAGS to a slide's shapes."""
    rng = random.Random(f"{seed}-{key}")
    x, y, w, h = box
    top = XL_LEGEND_POSITION
    if key in ("column-clustered", "column-stacked", "combo"):
        kind = XL_CHART_TYPE.COLUMN_STACKED if key == "column-stacked" else XL_CHART_TYPE.COLUMN_CLUSTERED
        data = _category(rng, QUARTERS, PRODUCTS if key != "combo" else PRODUCTS[:2], 1200, 400)
        if key == "combo":
            data.add_series("Margin", [round(rng.uniform(0.18, 0.42), 3) for _ in QUARTERS], number_format="0%")
        chart = shapes.add_chart(kind, x, y, w, h, data).chart
        _title(chart, {"column-clustered": "Revenue by product (k€)", "column-stacked": "Bookings by quarter",
                       "combo": "Revenue and margin"}[key])
        _legend(chart, top.BOTTOM if key != "column-stacked" else top.RIGHT)
        _value_format(chart, "#,##0")
        chart.value_axis.has_major_gridlines = True
        if key == "column-clustered":
            _labels(chart.plots[0], "#,##0", XL_LABEL_POSITION.OUTSIDE_END, 9)
            chart.plots[0].gap_width = 80
        elif key == "column-stacked":
            _labels(chart.plots[0], "#,##0", XL_LABEL_POSITION.CENTER, 9)
            chart.plots[0].overlap = 100
        if key == "combo":
            _combine(chart)
    elif key in ("bar-clustered", "bar-stacked-100"):
        kind = XL_CHART_TYPE.BAR_CLUSTERED if key == "bar-clustered" else XL_CHART_TYPE.BAR_STACKED_100
        data = _category(rng, REGIONS, PRODUCTS if key == "bar-stacked-100" else PRODUCTS[:2], 40, 25)
        chart = shapes.add_chart(kind, x, y, w, h, data).chart
        _title(chart, "Share of sales by region" if key == "bar-stacked-100" else "Pipeline by region")
        if key == "bar-stacked-100":
            _legend(chart, top.TOP)
            _value_format(chart, "0%")
            _labels(chart.plots[0], "#,##0", XL_LABEL_POSITION.CENTER, 9)
        else:
            chart.has_legend = False
            _value_format(chart, "#,##0")
            _labels(chart.plots[0], "#,##0", XL_LABEL_POSITION.OUTSIDE_END, 9)
    elif key in ("line-markers", "line-dates", "line-10000"):
        if key == "line-10000":
            data = CategoryChartData(number_format="0.0")
            data.categories = range(1, CHART_POINTS + 1)
            data.add_series("Sensor", [round(50 + 20 * math.sin(k / 150) + rng.uniform(-4, 4), 2)
                                       for k in range(CHART_POINTS)])
            chart = shapes.add_chart(XL_CHART_TYPE.LINE, x, y, w, h, data).chart
            _title(chart, f"{CHART_POINTS:,} readings")
            chart.has_legend = False
            # A label and a tick every 1,000 readings, as the author would set them.
            last = chart.category_axis._element.find(f"{{{C}}}noMultiLvlLbl")
            for tag in ("tickLblSkip", "tickMarkSkip"):
                skip = etree.Element(f"{{{C}}}{tag}")
                skip.set("val", "1000")
                last.addprevious(skip)
            return
        months = _months(12 if key == "line-dates" else 8)
        data = _category(rng, months if key == "line-dates" else [m.strftime("%b") for m in months],
                         PRODUCTS if key == "line-dates" else PRODUCTS[:2], 300, 60)
        if key == "line-dates":
            data.categories.number_format = "mmm yy"
        chart = shapes.add_chart(XL_CHART_TYPE.LINE_MARKERS, x, y, w, h, data).chart
        _title(chart, "Active users per month" if key == "line-dates" else "Tickets closed")
        _legend(chart, top.BOTTOM if key == "line-dates" else top.TOP)
        _value_format(chart, "#,##0")
        styles = (XL_MARKER_STYLE.CIRCLE, XL_MARKER_STYLE.SQUARE, XL_MARKER_STYLE.TRIANGLE)
        for series, style in zip(chart.plots[0].series, styles):
            series.marker.style, series.marker.size, series.smooth = style, 7, False
        if key == "line-dates":
            _monthly(chart)
            chart.category_axis.tick_labels.number_format = "mmm yy"
            chart.category_axis.tick_labels.number_format_is_linked = False
    elif key in ("pie", "doughnut"):
        data = CategoryChartData(number_format="0%")
        data.categories = REGIONS
        shares = [rng.uniform(1, 5) for _ in REGIONS]
        data.add_series("Share", [round(share / sum(shares), 3) for share in shares])
        chart = shapes.add_chart(XL_CHART_TYPE.PIE if key == "pie" else XL_CHART_TYPE.DOUGHNUT, x, y, w, h,
                                 data).chart
        _title(chart, "Customers by region" if key == "pie" else "Spend by region")
        _legend(chart, top.RIGHT if key == "pie" else top.LEFT)
        labels = _labels(chart.plots[0], "0%", XL_LABEL_POSITION.OUTSIDE_END if key == "pie" else None, 11)
        labels.show_percentage, labels.show_value = True, False
        if key == "pie":
            labels.show_category_name = True
        chart.plots[0].vary_by_categories = True
    elif key == "area-stacked":
        data = _category(rng, _months(10), PRODUCTS, 200, 50)
        chart = shapes.add_chart(XL_CHART_TYPE.AREA_STACKED, x, y, w, h, data).chart
        _title(chart, "Storage used (TB)")
        _monthly(chart)
        _legend(chart, top.TOP)
        _value_format(chart, "#,##0")
        chart.category_axis.tick_labels.number_format = "mmm yy"
        chart.category_axis.tick_labels.number_format_is_linked = False
    elif key in ("scatter", "scatter-smooth"):
        data = XyChartData(number_format="0.0")
        for name, slope in (("Trial A", 1.4), ("Trial B", 0.8)):
            series = data.add_series(name)
            for k in range(20 if key == "scatter" else 12):
                dose = round(k * 0.5 + rng.uniform(0, 0.4), 2)
                series.add_data_point(dose, round(slope * dose + rng.uniform(-1, 1) + 2, 2))
        kind = XL_CHART_TYPE.XY_SCATTER if key == "scatter" else XL_CHART_TYPE.XY_SCATTER_SMOOTH
        chart = shapes.add_chart(kind, x, y, w, h, data).chart
        _title(chart, "Response against dose" if key == "scatter" else "Fitted response")
        _legend(chart, top.BOTTOM)
        _value_format(chart, "0.0")
        chart.category_axis.tick_labels.number_format = "0.0"
        chart.category_axis.tick_labels.number_format_is_linked = False
    elif key in ("radar", "radar-filled"):
        data = _category(rng, ("Speed", "Cost", "Quality", "Support", "Scale", "Security"), ("Us", "Market"), 6, 1.5,
                         "0.0")
        chart = shapes.add_chart(XL_CHART_TYPE.RADAR_MARKERS if key == "radar" else XL_CHART_TYPE.RADAR_FILLED,
                                 x, y, w, h, data).chart
        _title(chart, "How we compare")
        _legend(chart, top.RIGHT if key == "radar" else top.BOTTOM)
        _value_format(chart, "0")
    elif key == "bubble":
        data = BubbleChartData(number_format="#,##0")
        for name in ("2025", "2026"):
            series = data.add_series(name)
            for _ in range(6):
                series.add_data_point(round(rng.uniform(10, 90), 1), round(rng.uniform(5, 60), 1),
                                      round(rng.uniform(100, 900)))
        chart = shapes.add_chart(XL_CHART_TYPE.BUBBLE, x, y, w, h, data).chart
        _title(chart, "Markets: growth, margin and size")
        _legend(chart, top.BOTTOM)
        _value_format(chart, "#,##0")
        _labels(chart.plots[0], "#,##0", None, 9)
    else:
        raise KeyError(key)


_CORE_DATES = re.compile(rb"(<dcterms:(created|modified)[^>]*>)[^<]*(</dcterms:\2>)")


def _steady_workbook(data: bytes) -> bytes:
    """The embedded workbook with its creation date fixed, so that the same
    chart gives the same bytes."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as packed, zipfile.ZipFile(out, "w") as steady:
        for info in packed.infolist():
            content = packed.read(info)
            if info.filename == "docProps/core.xml":
                content = _CORE_DATES.sub(rb"\g<1>2026-01-05T09:00:00Z\g<3>", content)
            steady.writestr(zipfile.ZipInfo(info.filename), content, zipfile.ZIP_DEFLATED)
    return out.getvalue()


def add_charts(package: bytes, charts: list[tuple[int, str, tuple[int, int, int, int]]], seed: str) -> bytes:
    """The package with the charts (slide number, key, box) added by
    python-pptx, its entries written with fixed timestamps."""
    presentation = Presentation(io.BytesIO(package))
    for number, key, box in charts:
        add_chart(presentation.slides[number - 1].shapes, key, box, f"{seed}-{number}")
    saved = io.BytesIO()
    presentation.save(saved)
    out = io.BytesIO()
    with zipfile.ZipFile(saved) as packed, zipfile.ZipFile(out, "w") as steady:
        for info in packed.infolist():
            content = packed.read(info)
            if info.filename.endswith(".xlsx") and info.filename.startswith("ppt/embeddings/"):
                content = _steady_workbook(content)
            # Pictures stay stored, as PowerPoint stores them.
            compression = zipfile.ZIP_STORED if info.filename.startswith("ppt/media/") else zipfile.ZIP_DEFLATED
            steady.writestr(zipfile.ZipInfo(info.filename), content, compression)
    return out.getvalue()
