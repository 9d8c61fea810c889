<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BandKind</name>
    <message>
        <source>Report title</source>
        <translation>报表头</translation>
    </message>
    <message>
        <source>Report summary</source>
        <translation>报表尾</translation>
    </message>
    <message>
        <source>Page header</source>
        <translation>页眉</translation>
    </message>
    <message>
        <source>Page footer</source>
        <translation>页脚</translation>
    </message>
    <message>
        <source>Master header</source>
        <translation>主表头</translation>
    </message>
    <message>
        <source>Master data</source>
        <translation>主数据</translation>
    </message>
    <message>
        <source>Master footer</source>
        <translation>主表尾</translation>
    </message>
    <message>
        <source>Detail header</source>
        <translation>明细头</translation>
    </message>
    <message>
        <source>Detail data</source>
        <translation>明细数据</translation>
    </message>
    <message>
        <source>Detail footer</source>
        <translation>明细尾</translation>
    </message>
    <message>
        <source>Subdetail header</source>
        <translation>子明细头</translation>
    </message>
    <message>
        <source>Subdetail data</source>
        <translation>子明细数据</translation>
    </message>
    <message>
        <source>Subdetail footer</source>
        <translation>子明细尾</translation>
    </message>
    <message>
        <source>Overlay</source>
        <translation>覆盖层</translation>
    </message>
    <message>
        <source>Column header</source>
        <translation>分栏头</translation>
    </message>
    <message>
        <source>Column footer</source>
        <translation>分栏尾</translation>
    </message>
    <message>
        <source>Group header</source>
        <translation>分组头</translation>
    </message>
    <message>
        <source>Group footer</source>
        <translation>分组尾</translation>
    </message>
    <message>
        <source>Cross header</source>
        <translation>交叉头</translation>
    </message>
    <message>
        <source>Cross data</source>
        <translation>交叉数据</translation>
    </message>
    <message>
        <source>Cross footer</source>
        <translation>交叉尾</translation>
    </message>
    <message>
        <source>Child</source>
        <translation>子带区</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
</context>
<context>
    <name>DesignerDocument</name>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>保存对 %1 的修改吗？</translation>
    </message>
    <message>
        <source>The template was not read whole from &quot;%1&quot;. Choose another file name: that file is left as it is.</source>
        <translation>模板没有从“%1”完整读出。请另选文件名：原文件保持不变。</translation>
    </message>
    <message>
        <source>Designer - %1</source>
        <translation>报表设计器 - %1</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
</context>
<context>
    <name>ExportFilter</name>
    <message>
        <source>PDF file</source>
        <translation>PDF 文件</translation>
    </message>
</context>
<context>
    <name>GuardedApplication</name>
    <message>
        <source>The action could not be completed: %1</source>
        <translation>操作未能完成:%1</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>未知错误</translation>
    </message>
</context>
<context>
    <name>RunText</name>
    <message>
        <source>There are no prepared pages to print</source>
        <translation>没有可打印的页</translation>
    </message>
    <message>
        <source>The pages chosen are not in the report: nothing was printed</source>
        <translation>所选页不在报表中：没有打印任何内容</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Preparing report</source>
        <translation>正在生成报表</translation>
    </message>
    <message>
        <source>Performing 1st pass:</source>
        <translation>正在进行第一遍处理:</translation>
    </message>
    <message>
        <source>Processing page:</source>
        <translation>正在处理页:</translation>
    </message>
    <message>
        <source>Printing page:</source>
        <translation>正在打印页:</translation>
    </message>
    <message>
        <source>from</source>
        <translation>/</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>打印预览</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
</context>
<context>
    <name>pemvora::report::BackgroundDialog</name>
    <message>
        <source>Background picture</source>
        <translation>背景图</translation>
    </message>
    <message>
        <source>&amp;Picture...</source>
        <translation>选择图片(&amp;P)…</translation>
    </message>
    <message>
        <source>Move right:</source>
        <translation>向右移动:</translation>
    </message>
    <message>
        <source>Move down:</source>
        <translation>向下移动:</translation>
    </message>
    <message>
        <source>A scanned blank form, shown behind the page at its true size.
It is never printed; the template file stays as it is.</source>
        <translation>空白票据的扫描图,按实际大小显示在页面后面。
它不会被打印,模板文件保持不变。</translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg);;All files (*)</source>
        <translation>图片 (*.png *.jpg *.jpeg);;所有文件 (*)</translation>
    </message>
    <message>
        <source>The file name cannot be used: %1</source>
        <translation>不能使用这个文件名:%1</translation>
    </message>
    <message>
        <source>The picture does not say its resolution.
Dots per inch of the scan:</source>
        <translation>图片没有记录分辨率。
扫描分辨率(点/英寸):</translation>
    </message>
    <message>
        <source>%1 cannot be used as a background: %2</source>
        <translation>%1 不能用作背景图:%2</translation>
    </message>
    <message>
        <source>%1 x %2 pixels at %3 dots per inch</source>
        <translation>%1 × %2 像素,%3 点/英寸</translation>
    </message>
    <message>
        <source>No picture yet.</source>
        <translation>尚未选择图片。</translation>
    </message>
</context>
<context>
    <name>pemvora::report::BandDialog</name>
    <message>
        <source>Insert new band</source>
        <translation>插入新带区</translation>
    </message>
    <message>
        <source>Band type</source>
        <translation>带区类型</translation>
    </message>
</context>
<context>
    <name>pemvora::report::DataFieldDialog</name>
    <message>
        <source>Insert data field</source>
        <translation>插入数据字段</translation>
    </message>
</context>
<context>
    <name>pemvora::report::DesignerOptionsDialog</name>
    <message>
        <source>Designer options</source>
        <translation>设计器选项</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>网格</translation>
    </message>
    <message>
        <source>Show &amp;grid</source>
        <translation>显示网格(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Align to grid</source>
        <translation>对齐网格(&amp;A)</translation>
    </message>
    <message>
        <source>4 pixels</source>
        <translation>4 像素</translation>
    </message>
    <message>
        <source>8 pixels</source>
        <translation>8 像素</translation>
    </message>
    <message>
        <source>18 pixels (5mm)</source>
        <translation>18 像素(5 毫米)</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>像素</translation>
    </message>
    <message>
        <source>MM</source>
        <translation>毫米</translation>
    </message>
    <message>
        <source>Inches</source>
        <translation>英寸</translation>
    </message>
    <message>
        <source>&amp;Editing after insert</source>
        <translation>插入后编辑(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Disable undo</source>
        <translation>禁用撤消(&amp;D)</translation>
    </message>
    <message>
        <source>Show &amp;band titles</source>
        <translation>显示带区标题(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Colored buttons</source>
        <translation>彩色按钮(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Units</source>
        <translation>单位(&amp;U)</translation>
    </message>
</context>
<context>
    <name>pemvora::report::DisplayFormatDialog</name>
    <message>
        <source>Display format</source>
        <translation>显示格式</translation>
    </message>
    <message>
        <source>Decimals</source>
        <translation>小数位数</translation>
    </message>
    <message>
        <source>Separator</source>
        <translation>分隔符</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>数字</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Boolean</source>
        <translation>逻辑</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>[None]</source>
        <translation>[无]</translation>
    </message>
</context>
<context>
    <name>pemvora::report::ExpressionBuilder</name>
    <message>
        <source>Expression builder</source>
        <translation>表达式生成器</translation>
    </message>
    <message>
        <source>Expression</source>
        <translation>表达式</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>插入</translation>
    </message>
    <message>
        <source>&amp;Data field...</source>
        <translation>数据字段(&amp;D)...</translation>
    </message>
    <message>
        <source>&amp;Variable...</source>
        <translation>变量(&amp;V)...</translation>
    </message>
    <message>
        <source>&amp;Function...</source>
        <translation>函数(&amp;F)...</translation>
    </message>
</context>
<context>
    <name>pemvora::report::FunctionArgumentsDialog</name>
    <message>
        <source>Function arguments</source>
        <translation>函数参数</translation>
    </message>
</context>
<context>
    <name>pemvora::report::FunctionsDialog</name>
    <message>
        <source>Functions</source>
        <translation>函数</translation>
    </message>
</context>
<context>
    <name>pemvora::report::HighlightDialog</name>
    <message>
        <source>Highlight attributes</source>
        <translation>突出显示属性</translation>
    </message>
    <message>
        <source>Condition</source>
        <translation>条件</translation>
    </message>
    <message>
        <source>&amp;Bold</source>
        <translation>粗体(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Italic</source>
        <translation>斜体(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation>下划线(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Strike out</source>
        <translation>删除线(&amp;S)</translation>
    </message>
    <message>
        <source>Font style</source>
        <translation>字形</translation>
    </message>
    <message>
        <source>Font color</source>
        <translation>字体颜色</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>背景</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
</context>
<context>
    <name>pemvora::report::ObjectInspector</name>
    <message>
        <source>Property</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a colour</source>
        <translation>“%1”不是颜色</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number</source>
        <translation>“%1”不是数字</translation>
    </message>
    <message>
        <source>The text holds characters that a template cannot store (GBK)</source>
        <translation>文字中含有模板无法保存的字符(GBK)</translation>
    </message>
</context>
<context>
    <name>pemvora::report::PageOptionsDialog</name>
    <message>
        <source>Page options</source>
        <translation>页面设置</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>&amp;Portrait</source>
        <translation>纵向(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Landscape</source>
        <translation>横向(&amp;L)</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>&amp;Width, mm</source>
        <translation>宽度(毫米)(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Height, mm</source>
        <translation>高度(毫米)(&amp;H)</translation>
    </message>
    <message>
        <source>Paper</source>
        <translation>纸张</translation>
    </message>
    <message>
        <source>Paper source</source>
        <translation>纸张来源</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>纸张来源</translation>
    </message>
    <message>
        <source>Page margins</source>
        <translation>页边距</translation>
    </message>
    <message>
        <source>&amp;Left, mm</source>
        <translation>左边距(毫米)(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Top, mm</source>
        <translation>上边距(毫米)(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Right, mm</source>
        <translation>右边距(毫米)(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Bottom, mm</source>
        <translation>下边距(毫米)(&amp;B)</translation>
    </message>
    <message>
        <source>Margins</source>
        <translation>页边距</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>&amp;Print to previous page</source>
        <translation>接续上一页打印(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Stretch to print area</source>
        <translation>伸展到可打印区域(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Unlimited height</source>
        <translation>高度不限(&amp;U)</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>分栏</translation>
    </message>
    <message>
        <source>&amp;Number</source>
        <translation>栏数(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Column gap, mm</source>
        <translation>栏间距(毫米)(&amp;C)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number (%2)</source>
        <translation>“%1”不是数字（%2）</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Width, mm</source>
        <translation>宽度(毫米)</translation>
    </message>
    <message>
        <source>Height, mm</source>
        <translation>高度(毫米)</translation>
    </message>
    <message>
        <source>Column gap, mm</source>
        <translation>栏间距(毫米)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a valid integer value</source>
        <translation>“%1”不是有效的整数</translation>
    </message>
</context>
<context>
    <name>pemvora::report::PreviewArea</name>
    <message>
        <source>Previous page</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>Next page</source>
        <translation>下一页</translation>
    </message>
    <message>
        <source>The current page and the page count; the link under the mouse.</source>
        <translation>当前页和总页数；鼠标所指的链接。</translation>
    </message>
    <message>
        <source>Page %1/%2</source>
        <translation>第 %1 页 / 共 %2 页</translation>
    </message>
</context>
<context>
    <name>pemvora::report::PreviewCommands</name>
    <message>
        <source>Report file (*.frp)</source>
        <translation>报表文件 (*.frp)</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Scale: shows the zoom and opens the zoom menu.</source>
        <translation>缩放：显示缩放比例，点击打开缩放菜单。</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Open report</source>
        <translation>打开报表</translation>
    </message>
    <message>
        <source>Open report: reads a prepared report file (.frp) in place of the pages shown.</source>
        <translation>打开报表：读入已生成的报表文件(.frp)，替换当前显示的页。</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Save report</source>
        <translation>保存报表</translation>
    </message>
    <message>
        <source>Save report: writes the pages as a prepared report file (.frp).</source>
        <translation>保存报表：将各页保存为报表文件(.frp)。</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Print report</source>
        <translation>打印报表</translation>
    </message>
    <message>
        <source>Print report: prints the pages on the selected printer.</source>
        <translation>打印报表：在所选打印机上打印各页。</translation>
    </message>
    <message>
        <source>Page setup</source>
        <translation>页面设置</translation>
    </message>
    <message>
        <source>Page setup: paper and margins of the report.</source>
        <translation>页面设置：报表的纸张和页边距。</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>查找</translation>
    </message>
    <message>
        <source>Find text</source>
        <translation>查找文本</translation>
    </message>
    <message>
        <source>Find text: searches the pages for a text; F3 finds the next one.</source>
        <translation>查找文本：在各页中查找文字；按 F3 查找下一个。</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Show help</source>
        <translation>显示帮助</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Close preview</source>
        <translation>关闭预览</translation>
    </message>
    <message>
        <source>Close preview: closes this window.</source>
        <translation>关闭预览：关闭本窗口。</translation>
    </message>
    <message>
        <source>&amp;Page width</source>
        <translation>页宽(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Whole page</source>
        <translation>整页(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Two pages</source>
        <translation>双页(&amp;T)</translation>
    </message>
    <message>
        <source>Edit page</source>
        <translation>编辑页</translation>
    </message>
    <message>
        <source>Add page</source>
        <translation>添加页</translation>
    </message>
    <message>
        <source>Delete page</source>
        <translation>删除页</translation>
    </message>
    <message>
        <source>Remove this page?</source>
        <translation>删除这一页吗？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Print report: no printer is installed, the pages go into a PDF file</source>
        <translation>打印报表：没有安装打印机，打印到 PDF 文件</translation>
    </message>
    <message>
        <source>No printer is installed: the pages cannot be printed.
Print them into a PDF file instead?</source>
        <translation>没有安装打印机，无法打印。
是否改为打印到 PDF 文件？</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>报表</translation>
    </message>
    <message>
        <source>Print into a PDF file</source>
        <translation>打印到 PDF 文件</translation>
    </message>
    <message>
        <source>PDF file (*.pdf)</source>
        <translation>PDF 文件 (*.pdf)</translation>
    </message>
    <message>
        <source>The pages were printed into %1.</source>
        <translation>已打印到 %1。</translation>
    </message>
</context>
<context>
    <name>pemvora::report::PreviewPageBox</name>
    <message>
        <source>The pages of the report. Drag them with the mouse, click a link to follow it, and use the right button for the zoom menu.</source>
        <translation>报表的各页。用鼠标拖动页面，单击链接可跳转，按右键打开缩放菜单。</translation>
    </message>
</context>
<context>
    <name>pemvora::report::RestrictionsDialog</name>
    <message>
        <source>Object&apos;s restrictions</source>
        <translation>对象限制</translation>
    </message>
    <message>
        <source>Don&apos;t edit &amp;memo</source>
        <translation>禁止编辑文本(&amp;M)</translation>
    </message>
    <message>
        <source>Don&apos;t edit &amp;script</source>
        <translation>禁止编辑脚本(&amp;S)</translation>
    </message>
    <message>
        <source>Don&apos;t edit &amp;contents</source>
        <translation>禁止编辑内容(&amp;C)</translation>
    </message>
    <message>
        <source>Don&apos;t mo&amp;dify</source>
        <translation>禁止修改(&amp;D)</translation>
    </message>
    <message>
        <source>Don&apos;t change si&amp;ze</source>
        <translation>禁止改变大小(&amp;Z)</translation>
    </message>
    <message>
        <source>Don&apos;t mo&amp;ve</source>
        <translation>禁止移动(&amp;V)</translation>
    </message>
    <message>
        <source>Don&apos;t de&amp;lete</source>
        <translation>禁止删除(&amp;L)</translation>
    </message>
</context>
<context>
    <name>pemvora::report::TextEditorWindow</name>
    <message>
        <source>Text editor</source>
        <translation>文本编辑器</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Insert expression</source>
        <translation>插入表达式</translation>
    </message>
    <message>
        <source>[ ]</source>
        <translation>[ ]</translation>
    </message>
    <message>
        <source>Insert data field</source>
        <translation>插入数据字段</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>字段</translation>
    </message>
    <message>
        <source>Insert variable</source>
        <translation>插入变量</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>变量</translation>
    </message>
    <message>
        <source>Insert function</source>
        <translation>插入函数</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>函数</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>突出显示</translation>
    </message>
    <message>
        <source>Word wrap</source>
        <translation>自动换行</translation>
    </message>
    <message>
        <source>Wrap</source>
        <translation>换行</translation>
    </message>
    <message>
        <source>Show/hide script</source>
        <translation>显示/隐藏脚本</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>脚本</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Program variables</source>
        <translation>程序变量</translation>
    </message>
    <message>
        <source>System variables</source>
        <translation>系统变量</translation>
    </message>
</context>
<context>
    <name>pemvora::report::TextLinesDialog</name>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
</context>
<context>
    <name>pemvora::report::TfrDesignerForm</name>
    <message>
        <source>Back&amp;ground picture...</source>
        <translation>背景图…(&amp;G)</translation>
    </message>
    <message>
        <source>Remove background p&amp;icture</source>
        <translation>删除背景图(&amp;I)</translation>
    </message>
    <message>
        <source>Save the template first: the background picture is kept beside its file.</source>
        <translation>请先保存模板:背景图保存在模板文件旁边。</translation>
    </message>
    <message>
        <source>Background picture</source>
        <translation>背景图</translation>
    </message>
    <message>
        <source>The background picture was not kept: %1</source>
        <translation>背景图未能保存:%1</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Vorlentrix form (*.frf)</source>
        <translation>Vorlentrix 报表 (*.frf)</translation>
    </message>
    <message>
        <source>Vorlentrix dictionary (*.frd)</source>
        <translation>Vorlentrix 数据字典 (*.frd)</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>A template&apos;s file name must be one that GBK can hold: %1</source>
        <translation>模板文件名只能使用 GBK 能表示的字符：%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>MM</source>
        <translation>毫米</translation>
    </message>
    <message>
        <source>Inches</source>
        <translation>英寸</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>像素</translation>
    </message>
    <message>
        <source>Object Inspector</source>
        <translation>对象属性</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;New...</source>
        <translation>新建(&amp;N)...</translation>
    </message>
    <message>
        <source>New report</source>
        <translation>新建报表</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>打开(&amp;O)...</translation>
    </message>
    <message>
        <source>Open report</source>
        <translation>打开报表</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>Save report</source>
        <translation>保存报表</translation>
    </message>
    <message>
        <source>Save &amp;as...</source>
        <translation>另存为(&amp;A)...</translation>
    </message>
    <message>
        <source>&amp;Data dictionary...</source>
        <translation>数据字典(&amp;D)...</translation>
    </message>
    <message>
        <source>&amp;Report options...</source>
        <translation>报表选项(&amp;R)...</translation>
    </message>
    <message>
        <source>&amp;Page options...</source>
        <translation>页面设置(&amp;P)...</translation>
    </message>
    <message>
        <source>Page options</source>
        <translation>页面设置</translation>
    </message>
    <message>
        <source>Pre&amp;view</source>
        <translation>预览(&amp;V)</translation>
    </message>
    <message>
        <source>Preview report</source>
        <translation>预览报表</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>退出(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>编辑(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>撤消(&amp;U)</translation>
    </message>
    <message>
        <source>Undo last action</source>
        <translation>撤消上一步操作</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>重做(&amp;R)</translation>
    </message>
    <message>
        <source>Redo cancelled action</source>
        <translation>重做撤消的操作</translation>
    </message>
    <message>
        <source>C&amp;ut</source>
        <translation>剪切(&amp;U)</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>复制(&amp;C)</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>粘贴(&amp;P)</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>删除(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Select all</source>
        <translation>全选(&amp;S)</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation>编辑(&amp;E)...</translation>
    </message>
    <message>
        <source>&amp;Add page</source>
        <translation>添加页(&amp;A)</translation>
    </message>
    <message>
        <source>Add page</source>
        <translation>添加页</translation>
    </message>
    <message>
        <source>Add dialog &amp;form</source>
        <translation>添加对话框窗体(&amp;F)</translation>
    </message>
    <message>
        <source>Add dialog form</source>
        <translation>添加对话框窗体</translation>
    </message>
    <message>
        <source>&amp;Remove page</source>
        <translation>删除页(&amp;R)</translation>
    </message>
    <message>
        <source>Remove page</source>
        <translation>删除页</translation>
    </message>
    <message>
        <source>Bring to &amp;front</source>
        <translation>置于顶层(&amp;F)</translation>
    </message>
    <message>
        <source>Bring to front</source>
        <translation>置于顶层</translation>
    </message>
    <message>
        <source>Send to &amp;back</source>
        <translation>置于底层(&amp;B)</translation>
    </message>
    <message>
        <source>Send to back</source>
        <translation>置于底层</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>工具(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Toolbars</source>
        <translation>工具栏(&amp;T)</translation>
    </message>
    <message>
        <source>Too&amp;ls</source>
        <translation>工具(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>选项(&amp;O)...</translation>
    </message>
    <message>
        <source>?</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Help contents</source>
        <translation>帮助目录(&amp;H)</translation>
    </message>
    <message>
        <source>Help &amp;tool</source>
        <translation>帮助工具(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>关于(&amp;A)...</translation>
    </message>
    <message>
        <source>Pemvora report designer</source>
        <translation>Pemvora 报表设计器</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation>全选(&amp;A)</translation>
    </message>
    <message>
        <source>Stretched</source>
        <translation>可伸展</translation>
    </message>
    <message>
        <source>&amp;Rectangle</source>
        <translation>边框(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Standard</source>
        <translation>标准(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Text</source>
        <translation>文本(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Objects</source>
        <translation>对象(&amp;O)</translation>
    </message>
    <message>
        <source>Object &amp;Inspector</source>
        <translation>对象属性(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Alignment palette</source>
        <translation>对齐面板(&amp;A)</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>网格</translation>
    </message>
    <message>
        <source>Grid align</source>
        <translation>对齐网格</translation>
    </message>
    <message>
        <source>Fit to grid</source>
        <translation>适合网格</translation>
    </message>
    <message>
        <source>Show help</source>
        <translation>显示帮助</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Close designer</source>
        <translation>关闭设计器</translation>
    </message>
    <message>
        <source>Select object</source>
        <translation>选择对象</translation>
    </message>
    <message>
        <source>Insert rectangle object</source>
        <translation>插入文本框</translation>
    </message>
    <message>
        <source>Insert band</source>
        <translation>插入带区</translation>
    </message>
    <message>
        <source>Insert picture</source>
        <translation>插入图片</translation>
    </message>
    <message>
        <source>Insert subreport</source>
        <translation>插入子报表</translation>
    </message>
    <message>
        <source>Draw lines</source>
        <translation>画线</translation>
    </message>
    <message>
        <source>Align left edges</source>
        <translation>左对齐</translation>
    </message>
    <message>
        <source>Align horizontal centers</source>
        <translation>水平居中对齐</translation>
    </message>
    <message>
        <source>Center horizontally in window</source>
        <translation>在页面中水平居中</translation>
    </message>
    <message>
        <source>Space equally, horizontally</source>
        <translation>水平等距分布</translation>
    </message>
    <message>
        <source>Align right edges</source>
        <translation>右对齐</translation>
    </message>
    <message>
        <source>Align tops</source>
        <translation>顶端对齐</translation>
    </message>
    <message>
        <source>Align vertical centers</source>
        <translation>垂直居中对齐</translation>
    </message>
    <message>
        <source>Center vertically in window</source>
        <translation>在页面中垂直居中</translation>
    </message>
    <message>
        <source>Space equally, vertically</source>
        <translation>垂直等距分布</translation>
    </message>
    <message>
        <source>Align bottoms</source>
        <translation>底端对齐</translation>
    </message>
    <message>
        <source>Left align</source>
        <translation>左对齐</translation>
    </message>
    <message>
        <source>Right align</source>
        <translation>右对齐</translation>
    </message>
    <message>
        <source>Center align</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>Normal text / 90 degrees</source>
        <translation>正常文字 / 旋转 90 度</translation>
    </message>
    <message>
        <source>Vertical center</source>
        <translation>垂直居中</translation>
    </message>
    <message>
        <source>Top align</source>
        <translation>顶端对齐</translation>
    </message>
    <message>
        <source>Bottom align</source>
        <translation>底端对齐</translation>
    </message>
    <message>
        <source>Width align</source>
        <translation>两端对齐</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>粗体</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>斜体</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>下划线</translation>
    </message>
    <message>
        <source>Font color</source>
        <translation>字体颜色</translation>
    </message>
    <message>
        <source>Conditional highlightning</source>
        <translation>条件突出显示</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>字号</translation>
    </message>
    <message>
        <source>Font name</source>
        <translation>字体名称</translation>
    </message>
    <message>
        <source>Top frame line</source>
        <translation>上框线</translation>
    </message>
    <message>
        <source>Left frame line</source>
        <translation>左框线</translation>
    </message>
    <message>
        <source>Bottom frame line</source>
        <translation>下框线</translation>
    </message>
    <message>
        <source>Right frame line</source>
        <translation>右框线</translation>
    </message>
    <message>
        <source>All frame lines</source>
        <translation>全部边框</translation>
    </message>
    <message>
        <source>No frame</source>
        <translation>无边框</translation>
    </message>
    <message>
        <source>Background color</source>
        <translation>背景色</translation>
    </message>
    <message>
        <source>Frame color</source>
        <translation>边框颜色</translation>
    </message>
    <message>
        <source>Frame width</source>
        <translation>边框宽度</translation>
    </message>
    <message>
        <source>Line style</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>实线</translation>
    </message>
    <message>
        <source>Dash</source>
        <translation>虚线</translation>
    </message>
    <message>
        <source>Dot</source>
        <translation>点线</translation>
    </message>
    <message>
        <source>Dash dot</source>
        <translation>点划线</translation>
    </message>
    <message>
        <source>Dash dot dot</source>
        <translation>双点划线</translation>
    </message>
    <message>
        <source>Double</source>
        <translation>双线</translation>
    </message>
    <message>
        <source>No color</source>
        <translation>无颜色</translation>
    </message>
    <message>
        <source>Other color...</source>
        <translation>其他颜色...</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Remove this page?</source>
        <translation>删除这一页吗？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>脚本</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Pictures (*.bmp *.jpg *.jpeg *.ico *.wmf *.emf)</source>
        <translation>图片 (*.bmp *.jpg *.jpeg *.ico *.wmf *.emf)</translation>
    </message>
    <message>
        <source>Page%1</source>
        <translation>第%1页</translation>
    </message>
    <message>
        <source>Preview report (not available: this program has no preview window)</source>
        <translation>预览报表（不可用：本程序没有预览窗口）</translation>
    </message>
</context>
<context>
    <name>pemvora::report::TfrPreviewForm</name>
    <message>
        <source>Preview</source>
        <translation>打印预览</translation>
    </message>
</context>
<context>
    <name>pemvora::report::TfrPreviewSearchForm</name>
    <message>
        <source>Find text</source>
        <translation>查找文本</translation>
    </message>
    <message>
        <source>Text to &amp;find</source>
        <translation>查找内容(&amp;F)</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>&amp;Case sensitive</source>
        <translation>区分大小写(&amp;C)</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>起始位置</translation>
    </message>
    <message>
        <source>&amp;1st page</source>
        <translation>第一页(&amp;1)</translation>
    </message>
    <message>
        <source>Current &amp;page</source>
        <translation>当前页(&amp;P)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>pemvora::report::TfrPrintForm</name>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>打印机</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>名称:(&amp;N)</translation>
    </message>
    <message>
        <source>Page range</source>
        <translation>页码范围</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>全部(&amp;A)</translation>
    </message>
    <message>
        <source>Current pa&amp;ge</source>
        <translation>当前页(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Pages:</source>
        <translation>页码范围:(&amp;P)</translation>
    </message>
    <message>
        <source>Enter page numbers and/or page ranges, separated by commas. For example, 1,3,5-12</source>
        <translation>输入页码或页码范围，用逗号分隔。例如：1,3,5-12</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>份数</translation>
    </message>
    <message>
        <source>Co&amp;llate</source>
        <translation>逐份打印(&amp;L)</translation>
    </message>
    <message>
        <source>Number of &amp;copies:</source>
        <translation>份数:(&amp;C)</translation>
    </message>
    <message>
        <source>All pages</source>
        <translation>全部页</translation>
    </message>
    <message>
        <source>Odd pages</source>
        <translation>奇数页</translation>
    </message>
    <message>
        <source>Even pages</source>
        <translation>偶数页</translation>
    </message>
    <message>
        <source>P&amp;rint</source>
        <translation>打印(&amp;R)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Virtual printer</source>
        <translation>虚拟打印机</translation>
    </message>
</context>
<context>
    <name>pemvora::report::TfrProgressForm</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>pemvora::report::VariablesDialog</name>
    <message>
        <source>Variables</source>
        <translation>变量</translation>
    </message>
    <message>
        <source>System variables</source>
        <translation>系统变量</translation>
    </message>
</context>
</TS>
